#include "ui/alarm/TypingGuard.h"

#include "engine/Clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

TypingGuard::TypingGuard(QWidget &window, const Clock &clock)
    : m_window(window)
    , m_clock(clock)
{
    m_window.installEventFilter(this);
}

bool TypingGuard::holds() const
{
    return m_window.isVisible()
           && (!m_onScreenSince || m_clock.read().elapsed - *m_onScreenSince < HoldMs);
}

bool TypingGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window) {
        if (event->type() == QEvent::Show) {
            m_onScreenSince.reset();
            // The window's exposure and its input pass the application on their way; the
            // filter is there only while the window is shown.
            qApp->installEventFilter(this);
        } else if (event->type() == QEvent::Hide) {
            qApp->removeEventFilter(this);
            m_onScreenSince.reset();
        }
        return false;
    }
    // The window is on the screen once the window system first exposes it in this show.
    if (event->type() == QEvent::Expose && !m_onScreenSince && watched == m_window.windowHandle()
        && m_window.windowHandle()->isExposed()) {
        m_onScreenSince = m_clock.read().elapsed;
        return false;
    }
    return isHeld(watched, event);
}

bool TypingGuard::isHeld(QObject *watched, QEvent *event) const
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *widget = qobject_cast<QWidget *>(watched);
        return widget && widget->window() == &m_window
               && !(static_cast<QKeyEvent *>(event)->modifiers() & Qt::AltModifier) && holds();
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        // Held where the window system hands it to the window, before a press gives the button
        // the focus, and at the button itself.
        const QAbstractButton *button = qobject_cast<QAbstractButton *>(watched);
        if (watched == m_window.windowHandle()) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            button = qobject_cast<QAbstractButton *>(m_window.childAt(at));
        }
        return button && button->window() == &m_window && holds();
    }
    default:
        return false;
    }
}
