/*
 * Maps a language to its code page in one switch, looking further only where a language has two:
 * Chinese goes by script and then territory, Serbian by script alone.
 */
#include "message/LegacyCodePage.h"

int LegacyCodePage::forLocale(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::Japanese:
        return 932;
    case QLocale::Korean:
        return 949;
    case QLocale::Chinese:
        // The script outranks the territory: Traditional Han in mainland China still gives 950.
        // The territory counts only when the script is neither of the two.
        if (locale.script() == QLocale::TraditionalHanScript)
            return 950;
        if (locale.script() == QLocale::SimplifiedHanScript)
            return 936;
        switch (locale.territory()) {
        case QLocale::Taiwan:
        case QLocale::HongKong:
        case QLocale::Macao:
            return 950;
        // Chinese of any other territory, or of none, is taken as Simplified.
        default:
            return 936;
        }
    case QLocale::Thai:
        return 874;
    case QLocale::Vietnamese:
        return 1258;
    case QLocale::Greek:
        return 1253;
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
    case QLocale::Uzbek:
        return 1254;
    case QLocale::Hebrew:
    case QLocale::Yiddish:
        return 1255;
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
        return 1256;
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian:
        return 1257;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian:
    case QLocale::Kazakh:
    case QLocale::Kyrgyz:
    case QLocale::Mongolian:
    case QLocale::Tatar:
        return 1251;
    case QLocale::Serbian:
        // Every script but Latin, an unspecified one included, counts as Cyrillic here.
        return locale.script() == QLocale::LatinScript ? 1250 : 1251;
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Bosnian:
    case QLocale::Romanian:
    case QLocale::Albanian:
        return 1250;
    default:
        // Also reached by the C locale and by languages that are not listed.
        return 1252;
    }
}
