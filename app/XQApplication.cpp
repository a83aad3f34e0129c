#include "app/XQApplication.h"

#include "app/ErrorText.h"
#include "platform/desktop/OkBoxes.h"

#include <exception>

XQApplication::XQApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{}

void XQApplication::report(const std::exception &error) const
{
    showReport(ErrorText(error));
}

void XQApplication::showReport(const QString &text) const
{
    if (m_boxes)
        m_boxes->errorReport(text);
}

int XQApplication::runMainLoop()
{
    m_inMainLoop = true;
    const int code = exec();
    m_inMainLoop = false;
    return code;
}

void XQApplication::requestEnd()
{
    m_endRequested = true;
    if (m_inMainLoop) {
        if (m_endOfRun)
            m_endOfRun();
    } else if (m_boxes) {
        m_boxes->closeOpen();
    }
}

bool XQApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        // The box runs an event loop of its own, which is not started inside an event's delivery:
        // the code that sent the event would go on only once the box is closed.
        QMetaObject::invokeMethod(
            this, [this, text = ErrorText(error)] { showReport(text); }, Qt::QueuedConnection);
    }
    return true;
}
