#pragma once

#include "engine/DayCaption.h"

#include <QLocale>
#include <QString>
#include <QTranslator>

// The language the program speaks: Japanese under a Japanese locale, English under every other one,
// C and POSIX included. The Japanese texts are the program's source texts; the English ones come
// from the catalog built into the program (":/translations/xqtm_en.qm").
class ProgramLanguage final
{
public:
    explicit ProgramLanguage(const QLocale &locale);
    // Takes the catalogs out again and restores the default locale that install() replaced.
    ~ProgramLanguage();
    ProgramLanguage(const ProgramLanguage &) = delete;
    ProgramLanguage &operator=(const ProgramLanguage &) = delete;

    bool isJapanese() const { return m_japanese; }

    // Makes the language the default locale and installs its catalog: the program's English texts,
    // or Qt's own texts in Japanese (Debian's qt6-translations-l10n). Returns false when the
    // catalog cannot be loaded; the texts then stay the program's and Qt's source texts.
    bool install();

    // Whether the default locale, the one install() made the program's, is Japanese.
    static bool speaksJapanese();
    // The default locale's abbreviated weekday names, Sunday first.
    static WeekdayNames weekdayNames();
    // The help file in the default locale's language: under English the sibling of the Japanese
    // help file named with "_en" (XQTM_en.chm beside XQTM.chm) when it exists, else the Japanese
    // help file itself.
    static QString helpFile(const QString &japaneseHelpFile);

private:
    bool m_japanese;
    QTranslator m_catalog;
    bool m_installed = false;
    QLocale m_previousDefault;
};
