#pragma once

#include <QString>

// Fills a pattern that names a time of day, so that each language places the numbers as it
// writes a time: %1, %2 and %3 are the hour, minute and second as the fields hold them; %4 is the
// hour as a number, %5 and %6 the minute and second in two digits. A marker may appear any number
// of times or not at all; a field that holds no number fills %4 to %6 as it stands.
QString TimeOfDayCaption(const QString &pattern,
                         const QString &hour,
                         const QString &minute,
                         const QString &second);
