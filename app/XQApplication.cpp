#include "app/XQApplication.h"

#include "app/ErrorText.h"
#include "platform/desktop/OkBoxes.h"

#include <exception>

XQApplication::XQApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{}

void XQApplication::report(const std::exception &error) const
{
    if (m_boxes)
        m_boxes->errorReport(ErrorText(error));
}

bool XQApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        report(error);
    }
    return true;
}
