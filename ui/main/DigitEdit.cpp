/*
 * Undoes the selecting that focus brings, and judges digit input as either acceptable or invalid.
 */
#include "ui/main/DigitEdit.h"

#include <QFocusEvent>

void DigitEdit::focusInEvent(QFocusEvent *event)
{
    const bool hadSelection = hasSelectedText();
    QLineEdit::focusInEvent(event);
    if (!hadSelection)
        deselect();
}

QValidator::State TwoDigitValidator::validate(QString &input, int &) const
{
    if (input.size() > 2)
        return Invalid;
    for (const QChar c : std::as_const(input))
        if (c < u'0' || c > u'9')
            return Invalid;
    // Empty input passes too, so a field can be cleared.
    return Acceptable;
}
