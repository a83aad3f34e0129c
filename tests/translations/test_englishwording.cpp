// The English texts read as English: the catalog's translations and the English help pages hold
// no bracketed access key and no □, the texts that show a time of day write it as a time, and no
// phrase that translations/TERMS.md lists under "not this" appears in them, nor in the README,
// docs/, the English manual page, the AppStream data or the desktop entry.
#include "translations/CatalogTexts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// The words of a help page or contents file as a reader sees them: no markup, the few entities
// the pages use decoded, the names of the contents entries kept.
QString visibleText(const QString &html)
{
    static const QRegularExpression name(
        QStringLiteral("<param name=\"Name\" value=\"([^\"]*)\">"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString text = html;
    text.replace(name, QStringLiteral(" \\1 ")).replace(tag, QStringLiteral(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&nbsp;"), QLatin1String(" "))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text.replace(space, QStringLiteral(" "));
}

// An access key in brackets after the caption, the Japanese way to mark a letter that the words
// do not hold: "Stop(&Q)" in a caption, "Stop (Q)" where a page names it.
QStringList bracketedKeys(const QString &text)
{
    static const QRegularExpression key(QStringLiteral("\\w ?\\((&.|&?[A-Z])\\)"));
    QStringList found;
    for (auto it = key.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    if (text.contains(QChar(0x25A1)))
        found << QStringLiteral("□");
    return found;
}

// A time of day written with units, as a duration is: "15 h 5 min", "%1 h %2 min %3 s", or a
// unit alone where a clock mark belongs.
QStringList unitsInATimeOfDay(const QString &text)
{
    static const QRegularExpression unit(
        QStringLiteral("(?<![\\d%])(\\d+|%\\d)\\s*(h|hrs?|hours?|m|mins?|minutes?|s|secs?|seconds?)"
                       "\\b|^\\s*[A-Za-z]+\\s*$"));
    QStringList found;
    for (auto it = unit.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

// The phrases of the last column of TERMS.md's table, each in backticks.
QStringList notThisPhrases(const QString &terms)
{
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    QStringList phrases;
    for (const QString &line : terms.split(u'\n')) {
        if (!line.startsWith(u'|') || line.startsWith(QLatin1String("|---")))
            continue;
        const QStringList cells = line.split(u'|');
        // "| a | b | c |" splits into "", " a ", " b ", " c ", "".
        if (cells.size() < 3)
            continue;
        for (auto it = quoted.globalMatch(cells.at(cells.size() - 2)); it.hasNext();)
            phrases << it.next().captured(1);
    }
    return phrases;
}

// The phrases that a text holds, letter case ignored, each as whole words.
QStringList phrasesIn(const QString &text, const QStringList &phrases)
{
    QStringList found;
    for (const QString &phrase : phrases) {
        const bool wordStart = phrase.front().isLetterOrNumber();
        const bool wordEnd = phrase.back().isLetterOrNumber();
        const QRegularExpression pattern((wordStart ? QStringLiteral("\\b") : QString())
                                             + QRegularExpression::escape(phrase)
                                             + (wordEnd ? QStringLiteral("\\b") : QString()),
                                         QRegularExpression::CaseInsensitiveOption);
        if (text.contains(pattern))
            found << phrase;
    }
    return found;
}

// The English help's pages and contents, each with its visible text.
QList<std::pair<QString, QString>> helpTexts()
{
    QList<std::pair<QString, QString>> texts;
    const QDir folder(QStringLiteral(HELP_PAGES));
    QStringList files;
    for (const QString &name : folder.entryList({QStringLiteral("*.hhc"), QStringLiteral("*.hhk")}))
        files << folder.filePath(name);
    const QDir pages(folder.filePath(QStringLiteral("pages")));
    for (const QString &name : pages.entryList({QStringLiteral("*.html")}))
        files << pages.filePath(name);
    for (const QString &path : std::as_const(files)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            texts.append(
                {QFileInfo(path).fileName(), visibleText(QString::fromUtf8(file.readAll()))});
    }
    return texts;
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A manual page's words: no requests, no font changes, the few escapes it uses decoded.
QString manualText(const QString &roff)
{
    static const QRegularExpression request(QStringLiteral("^\\.[A-Za-z]+\\s*"));
    static const QRegularExpression font(QStringLiteral("\\\\f[BIRP]"));
    QStringList words;
    for (QString line : roff.split(u'\n')) {
        if (line.startsWith(QLatin1String(".\\\"")))
            continue;
        line.remove(request).remove(font);
        line.replace(QLatin1String("\\-"), QLatin1String("-"))
            .replace(QLatin1String("\\(lq"), QLatin1String("\""))
            .replace(QLatin1String("\\(rq"), QLatin1String("\""))
            .replace(QLatin1String("\\(dq"), QLatin1String("\""))
            .replace(QLatin1String("\\(aq"), QLatin1String("'"))
            .replace(QLatin1String("\\(ti"), QLatin1String("~"));
        words << line;
    }
    return words.join(u' ');
}

// The English texts around the program, each with its words as a reader sees them: the README
// and the pages of docs/, the English manual page, the AppStream data without its Japanese
// elements, and the desktop entry's keys that are not translations.
QList<std::pair<QString, QString>> textsAroundTheProgram()
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    static const QRegularExpression japanese(QStringLiteral("<(\\w+) xml:lang=\"ja\">.*?</\\1>"),
                                             QRegularExpression::DotMatchesEverythingOption);
    const QDir root(QStringLiteral(SOURCE_ROOT));
    QList<std::pair<QString, QString>> texts;
    QStringList pages{QStringLiteral("README.md")};
    for (const QString &name : QDir(root.filePath(QStringLiteral("docs")))
                                   .entryList({QStringLiteral("*.md")}, QDir::Files))
        pages << QStringLiteral("docs/") + name;
    for (const QString &page : std::as_const(pages))
        texts.append({page, readText(root.filePath(page)).replace(space, QStringLiteral(" "))});
    const QString manual = QStringLiteral("package/man/xqtm.1");
    texts.append(
        {manual, manualText(readText(root.filePath(manual))).replace(space, QStringLiteral(" "))});
    const QString metainfo = QStringLiteral("package/io.github.xqtimer.XQTimer.metainfo.xml");
    texts.append({metainfo, visibleText(readText(root.filePath(metainfo)).remove(japanese))});
    const QString entry = QStringLiteral("resources/io.github.xqtimer.XQTimer.desktop");
    QStringList values;
    for (const QString &line : readText(root.filePath(entry)).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && !line.left(equals).contains(u'['))
            values << line.mid(equals + 1);
    }
    texts.append({entry, values.join(QStringLiteral(". "))});
    return texts;
}

} // namespace

class TestEnglishWording final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The rules themselves, on small texts that break them and texts that keep them.
    void rules_data();
    void rules();

    void noBracketedKeyOrBox();
    void timesOfDayAreWrittenAsTimes();
    void noPhraseFromTheNotThisColumn();
    // The rules that TERMS.md itself teaches, on wordings that broke them once.
    void termsRuleOut_data();
    void termsRuleOut();

private:
    QList<CatalogText> m_catalog;
    QList<std::pair<QString, QString>> m_help;
    QList<std::pair<QString, QString>> m_around;
    QStringList m_notThis;
};

void TestEnglishWording::initTestCase()
{
    QFile catalog(QStringLiteral(CATALOG));
    QVERIFY2(catalog.open(QIODevice::ReadOnly), qPrintable(catalog.errorString()));
    m_catalog = FinishedCatalogTexts(catalog);
    QVERIFY2(m_catalog.size() > 40, "the catalog was not read");
    m_help = helpTexts();
    QVERIFY2(m_help.size() > 10, "the English help pages were not read");
    m_around = textsAroundTheProgram();
    for (const auto &[name, text] : std::as_const(m_around))
        QVERIFY2(text.size() > 100 || name.endsWith(QLatin1String(".desktop")), qPrintable(name));
    QFile terms(QStringLiteral(TERMS));
    QVERIFY(terms.open(QIODevice::ReadOnly));
    m_notThis = notThisPhrases(QString::fromUtf8(terms.readAll()));
    QVERIFY2(m_notThis.size() > 10, "TERMS.md lists no phrases under \"not this\"");
}

void TestEnglishWording::rules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("bracketed");
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<QStringList>("phrases");
    const QStringList none;

    QTest::newRow("key in the word") << "&Pause" << none << none << none;
    QTest::newRow("bracketed caption key") << "Stop(&Q)" << QStringList{"p(&Q)"} << none << none;
    QTest::newRow("bracketed key on a page")
        << "press Stop (Q) to" << QStringList{"p (Q)"} << none << none;
    QTest::newRow("squares for fields") << "After □h □m □s" << QStringList{"□"} << none << none;
    QTest::newRow("time as units")
        << "Alarm at %1 h %2 min %3 s" << none << QStringList{"%1 h", "%2 min", "%3 s"} << none;
    QTest::newRow("time of day as numbers")
        << "Alarm at 15 h 5 min 30 s" << none << QStringList{"15 h", "5 min", "30 s"}
        << QStringList{"15 h 5 min", "Alarm at 15 h"};
    QTest::newRow("time as a time") << "Alarm at %4:%5:%6" << none << none << none;
    QTest::newRow("clock unit letter") << "h" << none << QStringList{"h"} << none;
    QTest::newRow("clock mark") << ":" << none << none << none;
    QTest::newRow("phrase in other case")
        << "Standard Size" << none << none << QStringList{"standard size"};
    QTest::newRow("phrase inside a longer word") << "the greyhound" << none << none << none;
    QTest::newRow("British spelling")
        << "the colours are greyed out" << none << none << QStringList{"colours", "greyed"};
}

void TestEnglishWording::rules()
{
    QFETCH(QString, text);
    QFETCH(QStringList, bracketed);
    QFETCH(QStringList, units);
    QFETCH(QStringList, phrases);
    const QStringList sample
        = notThisPhrases(QStringLiteral("| thing | say | not this |\n|---|---|---|\n"
                                        "| size | `full size` | `standard size` |\n"
                                        "| spelling | color | `colours`, `grey`, `greyed` |\n"
                                        "| time | `15:05:30` | `15 h 5 min`, `Alarm at 15 h` |\n"));
    QCOMPARE(sample.size(), 6);
    QCOMPARE(bracketedKeys(text), bracketed);
    QCOMPARE(unitsInATimeOfDay(text), units);
    QCOMPARE(phrasesIn(text, sample), phrases);
}

void TestEnglishWording::noBracketedKeyOrBox()
{
    QStringList found;
    for (const CatalogText &text : std::as_const(m_catalog)) {
        for (const QString &key : bracketedKeys(text.translation))
            found << text.context + QStringLiteral(": ") + text.translation + QStringLiteral(" — ")
                         + key;
    }
    for (const auto &[page, text] : std::as_const(m_help)) {
        for (const QString &key : bracketedKeys(text))
            found << page + QStringLiteral(": ") + key;
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void TestEnglishWording::timesOfDayAreWrittenAsTimes()
{
    // The texts that show a time of day carry "time of day" or "clock unit" as their
    // disambiguation in the sources.
    QStringList found;
    int timesOfDay = 0;
    for (const CatalogText &text : std::as_const(m_catalog)) {
        if (text.comment != u"time of day" && text.comment != u"clock unit")
            continue;
        ++timesOfDay;
        for (const QString &unit : unitsInATimeOfDay(text.translation))
            found << text.context + QStringLiteral(": ") + text.translation + QStringLiteral(" — ")
                         + unit;
    }
    QCOMPARE(timesOfDay, 4);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void TestEnglishWording::noPhraseFromTheNotThisColumn()
{
    QStringList found;
    for (const CatalogText &text : std::as_const(m_catalog)) {
        for (const QString &phrase : phrasesIn(text.translation, m_notThis))
            found << text.context + QStringLiteral(": ") + text.translation + QStringLiteral(" — ")
                         + phrase;
    }
    for (const auto &[page, text] : std::as_const(m_help) + m_around) {
        for (const QString &phrase : phrasesIn(text, m_notThis))
            found << page + QStringLiteral(": ") + phrase;
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void TestEnglishWording::termsRuleOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ruledOut");
    QTest::newRow("alarm as a verb")
        << "a time that the spring change skips alarms at the change" << true;
    QTest::newRow("alarm as a noun") << "the alarm goes off at the moment of the change" << false;
    QTest::newRow("made at the first start")
        << "Each user has their own; the program makes it at the first start." << true;
    QTest::newRow("makes the folder")
        << "--open-folder makes the folder when it is missing" << true;
    QTest::newRow("cannot be made") << "when the folder cannot be made" << true;
    QTest::newRow("created the first time it runs")
        << "the program creates it the first time it runs" << false;
    QTest::newRow("also when") << "it stays on, also when an older version turned it on" << true;
    QTest::newRow("also while") << "settings saved, also while a message box is open" << true;
    QTest::newRow("even if") << "it stays on, even if an older version turned it on" << false;
    QTest::newRow("the calque of the blurb") << "XQ Timer is a desktop timer clock" << true;
    QTest::newRow("weekday and day") << "the weekday and day in its title bar" << true;
    QTest::newRow("British hyphens") << "Set-up on Debian; the start-up benchmark" << true;
}

void TestEnglishWording::termsRuleOut()
{
    QFETCH(QString, text);
    QFETCH(bool, ruledOut);
    QCOMPARE(!phrasesIn(text, m_notThis).isEmpty(), ruledOut);
}

QTEST_GUILESS_MAIN(TestEnglishWording)
#include "test_englishwording.moc"
