/*
 * Picks Japanese or English from the given locale, makes it Qt's default locale and installs the
 * matching catalog; the destructor undoes both. The static methods read the default locale, not an
 * object, so they follow the program's language only after install().
 */
#include "platform/process/ProgramLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

ProgramLanguage::ProgramLanguage(const QLocale &locale)
    : m_japanese(locale.language() == QLocale::Japanese)
{}

ProgramLanguage::~ProgramLanguage()
{
    if (!m_installed)
        return;
    QCoreApplication::removeTranslator(&m_catalog);
    QLocale::setDefault(m_previousDefault);
}

bool ProgramLanguage::install()
{
    // Only the first call saves the default: a second would save the program's own locale, and the
    // destructor would restore that.
    if (!m_installed)
        m_previousDefault = QLocale();
    const QLocale speaks = m_japanese ? QLocale(QLocale::Japanese, QLocale::Japan)
                                      : QLocale(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(speaks);
    // Set before the catalog is loaded: the default locale is already replaced and must be
    // restored even if loading fails.
    m_installed = true;
    const bool loaded = m_japanese
                            ? m_catalog.load(speaks,
                                             QStringLiteral("qtbase"),
                                             QStringLiteral("_"),
                                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                            : m_catalog.load(QStringLiteral(":/translations/xqtm_en.qm"));
    return loaded && QCoreApplication::installTranslator(&m_catalog);
}

bool ProgramLanguage::speaksJapanese()
{
    return QLocale().language() == QLocale::Japanese;
}

WeekdayNames ProgramLanguage::weekdayNames()
{
    const QLocale locale;
    WeekdayNames names;
    // QLocale counts Monday as 1 and Sunday as 7, so index 0 asks for day 7 and the others for
    // their own number.
    for (int i = 0; i < 7; ++i)
        names[static_cast<std::size_t>(i)]
            = locale.dayName(i == 0 ? 7 : i, QLocale::ShortFormat).toStdString();
    return names;
}

QString ProgramLanguage::helpFile(const QString &japaneseHelpFile)
{
    if (speaksJapanese())
        return japaneseHelpFile;
    const QFileInfo japanese(japaneseHelpFile);
    // completeBaseName() cuts only the last suffix: a.b.chm becomes a.b_en.chm.
    const QString english = japanese.dir().filePath(japanese.completeBaseName()
                                                    + QStringLiteral("_en.") + japanese.suffix());
    return QFileInfo::exists(english) ? english : japaneseHelpFile;
}
