/*
 * Supplies the translated application title and finishes error texts: "Failed" gains a full stop,
 * "Failed!" does not.
 */
#include "platform/MessageBoxes.h"

#include <QCoreApplication>

QString ApplicationTitle()
{
    return QCoreApplication::translate("MessageBoxes", "ＸＱタイマー");
}

QString ErrorReportText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}
