#include "platform/power/IdleInhibitor.h"

#include <QCoreApplication>

QString IdleInhibitReason(const QTime &alarm)
{
    //: What the desktop shows as the reason it does not suspend while a countdown runs. %1 is the
    //: alarm's time of day, such as 9:05:00.
    return QCoreApplication::translate("IdleInhibitReason",
                                       "ＸＱタイマーが %1 のアラームを待っています")
        .arg(alarm.toString(QStringLiteral("H:mm:ss")));
}
