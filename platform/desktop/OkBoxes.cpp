/*
 * Completes an error text: "Failed" becomes "Failed.", an empty one stays empty.
 */
#include "platform/desktop/OkBoxes.h"

QString ErrorReportText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}
