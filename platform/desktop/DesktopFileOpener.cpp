#include "platform/desktop/DesktopFileOpener.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QUrl>

void DesktopFileOpener::openFile(const std::string &path)
{
    const QByteArray encoded = QByteArray::fromStdString(path).toPercentEncoding("/");
    QDesktopServices::openUrl(QUrl::fromEncoded(QByteArrayLiteral("file://") + encoded));
}
