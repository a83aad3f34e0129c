/*
 * Turns a path into an encoded file URL and passes it to the desktop's URL handler.
 */
#include "platform/desktop/DesktopFileOpener.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QUrl>

void DesktopFileOpener::openFile(const std::string &path)
{
    QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(fileUrl(path))));
}

std::string fileUrl(const std::string &path)
{
    return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/").toStdString();
}
