/*
 * Builds the Ctrl+Q sequence and recognises its key press.
 */
#include "platform/desktop/QuitKey.h"

#include <QKeyEvent>

QKeySequence QuitKey()
{
    return QKeySequence(Qt::ControlModifier | Qt::Key_Q);
}

bool IsQuitKey(const QKeyEvent &event)
{
    // The keypad flag is ignored, but Shift or Alt held as well prevents a match.
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier
           && event.key() == Qt::Key_Q;
}
