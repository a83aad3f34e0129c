/*
 * Fills a caption pattern in one left-to-right scan, copying plain characters and replacing each
 * marker with one of six strings prepared beforehand.
 */
#include "ui/alarm/TimeOfDayCaption.h"

#include <array>

namespace {

// A field of "7" at width 2 gives "07"; text that is no number, or a negative one, comes back
// unchanged.
QString asNumber(const QString &field, int width)
{
    bool ok = false;
    const int value = field.toInt(&ok);
    return ok && value >= 0 ? QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')) : field;
}

} // namespace

QString TimeOfDayCaption(const QString &pattern,
                         const QString &hour,
                         const QString &minute,
                         const QString &second)
{
    const std::array<QString, 6> fills{
        hour, minute, second, asNumber(hour, 1), asNumber(minute, 2), asNumber(second, 2)};
    // One pass, so that a filled-in text is never read as a marker itself.
    QString caption;
    caption.reserve(pattern.size() + 8);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // It is -1 at the pattern's last character, so a closing '%' is copied as it stands.
        const int marker = i + 1 < pattern.size() ? pattern.at(i + 1).digitValue() : -1;
        if (c == u'%' && marker >= 1 && marker <= int(fills.size())) {
            caption += fills.at(std::size_t(marker - 1));
            ++i;
        } else {
            caption += c;
        }
    }
    return caption;
}
