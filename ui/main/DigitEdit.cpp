#include "ui/main/DigitEdit.h"

#include <QFocusEvent>

void DigitEdit::focusInEvent(QFocusEvent *event)
{
    const bool hadSelection = hasSelectedText();
    QLineEdit::focusInEvent(event);
    if (!hadSelection)
        deselect();
}
