#include "platform/display/ProgramIcon.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

ProgramIcon::ProgramIcon(QWidget &mainWindow, std::function<QIcon()> load)
    : m_mainWindow(&mainWindow)
    , m_load(std::move(load))
{
    qApp->installEventFilter(this);
}

bool ProgramIcon::installed() const
{
    return m_installed;
}

bool ProgramIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Paint && widget == m_mainWindow) {
        // The frame goes to the screen when this paint and its siblings are done.
        if (!m_due) {
            m_due = true;
            QTimer::singleShot(0, this, &ProgramIcon::install);
        }
    } else if (event->type() == QEvent::Show && widget->isWindow() && widget != m_mainWindow) {
        // The window is not mapped yet: it gets the icon before the window manager sees it.
        install();
    }
    return false;
}

void ProgramIcon::install()
{
    if (m_installed)
        return;
    m_installed = true;
    qApp->removeEventFilter(this);
    QApplication::setWindowIcon(m_load());
}
