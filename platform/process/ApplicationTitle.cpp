/*
 * Translates the name at each call, so it follows the catalog installed then.
 */
#include "platform/process/ApplicationTitle.h"

#include <QCoreApplication>

QString ApplicationTitle()
{
    return QCoreApplication::translate("ApplicationTitle", "ＸＱタイマー");
}
