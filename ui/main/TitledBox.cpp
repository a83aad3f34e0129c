#include "ui/main/TitledBox.h"

#include <QEvent>

bool TitledBox::event(QEvent *event)
{
    if (!isCheckable()
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return QWidget::event(event);
    return QGroupBox::event(event);
}
