#include "ui/main/WhenFramed.h"

#include "ui/main/FramedWindow.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

WhenFramed::WhenFramed(QWidget &window, FramedWindow &outer)
    : m_window(window)
    , m_outer(outer)
{
    m_window.installEventFilter(this);
}

void WhenFramed::arm(std::function<void()> step)
{
    m_step = std::move(step);
}

bool WhenFramed::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::Paint:
        // The window manager frames the window after it is shown and reports it by one of these.
        // It may state the frame before it maps the window; only a window on the screen has
        // the place that the window manager gave it.
        if (watched == &m_window && m_step && m_window.isVisible() && m_window.windowHandle()
            && m_window.windowHandle()->isExposed() && !m_outer.frame().isNull()) {
            const std::function<void()> step = std::move(m_step);
            m_step = nullptr;
            step();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
