/*
 * Shows a control's hint a while after the mouse enters it. The filter installed by attach()
 * starts one shared timer on entry and stops it on leaving, a press or hiding; if the timer runs
 * out, showPending() puts up the hint of the control entered last.
 */
#include "ui/main/BalloonHint.h"

#include <QCursor>
#include <QEvent>
#include <QToolTip>
#include <QWidget>

BalloonHint::BalloonHint(QObject *parent)
    : QObject(parent)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(ShowDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &BalloonHint::showPending);
}

void BalloonHint::attach(QWidget *control, const QString &hint)
{
    m_hints.insert(control, hint);
    control->setAccessibleDescription(hint);
    control->installEventFilter(this);
}

QString BalloonHint::hint(const QWidget *control) const
{
    return m_hints.value(control);
}

bool BalloonHint::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        m_pending = qobject_cast<QWidget *>(watched);
        m_delay.start();
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
        m_delay.stop();
        // Only the control entered last takes the hint down; an event from another control leaves
        // it alone.
        if (m_pending == watched)
            QToolTip::hideText();
        break;
    case QEvent::ToolTip:
        return true; // the delayed hint replaces the toolkit's own
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void BalloonHint::showPending()
{
    // Checked again here, since the control can be hidden or left during the delay.
    if (m_pending && m_pending->isVisible() && m_pending->underMouse())
        QToolTip::showText(QCursor::pos(), m_hints.value(m_pending), m_pending, {}, HideAfterMs);
}
