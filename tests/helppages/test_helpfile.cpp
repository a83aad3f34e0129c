#include "chm/ChmArchive.h"
#include "chm/ChmCharset.h"
#include "chm/ChmContents.h"
#include "chm/ChmContextMap.h"
#include "chm/ChmTextDecoder.h"
#include "platform/help/ChmReader.h"
#include "translations/CatalogTexts.h"
#include "ui/help/ChmHelp.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QUrl>

#include <map>
#include <memory>
#include <set>

namespace {

const QString Reader = QStringLiteral(READER);

// Japanese characters: kana, CJK ideographs and full-width forms.
const QRegularExpression
    Japanese(QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

void collectPages(const std::vector<ChmContents::Item> &items,
                  QStringList &locals,
                  QStringList &names)
{
    for (const ChmContents::Item &item : items) {
        names.append(item.name);
        if (!item.local.isEmpty())
            locals.append(item.local);
        collectPages(item.children, locals, names);
    }
}

// The contents as the local of each entry with its depth, in order.
void collectOutline(const std::vector<ChmContents::Item> &items, int depth, QStringList &outline)
{
    for (const ChmContents::Item &item : items) {
        outline.append(QString(depth, u'-') + item.local);
        collectOutline(item.children, depth + 1, outline);
    }
}

// A page's text as the help window shows it, every run of white space as one space.
QString pageText(const QString &html)
{
    static const QRegularExpression space(QStringLiteral("\\s+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return QTextDocumentFragment::fromHtml(html)
        .toPlainText()
        .replace(QChar::LineSeparator, u' ')
        .replace(space, QStringLiteral(" "))
        .trimmed();
}

// A catalog text as a widget shows it: no markup, "&" before a key letter dropped, white space
// as in pageText(). Its "%1" ... fill-ins match any text; ones at either end are left out, as a
// page names the text around them. Empty when fewer than `least` characters besides spaces are
// left.
QRegularExpression shownText(const QString &catalogText, int least)
{
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    static const QRegularExpression mnemonic(QStringLiteral("&(.)"));
    static const QRegularExpression fillIn(QStringLiteral("%\\d"));
    static const QRegularExpression space(QStringLiteral("\\s+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QString shown = catalogText;
    shown.remove(markup)
        .replace(mnemonic, QStringLiteral("\\1"))
        .replace(space, QStringLiteral(" "));
    QStringList parts = shown.split(fillIn);
    while (!parts.isEmpty() && parts.front().trimmed().isEmpty())
        parts.removeFirst();
    while (!parts.isEmpty() && parts.back().trimmed().isEmpty())
        parts.removeLast();
    if (QString(shown).remove(fillIn).remove(u' ').size() < least || parts.isEmpty())
        return {};
    parts.front() = parts.front().trimmed();
    parts.back() = parts.back().trimmed();
    for (QString &part : parts)
        part = QRegularExpression::escape(part);
    return QRegularExpression(parts.join(QStringLiteral(".+?")),
                              QRegularExpression::CaseInsensitiveOption);
}

QWidget *helpWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"helpWindow")
            return widget;
    }
    return nullptr;
}

} // namespace

// The help file that the build puts into the program folder, read as the program reads it.
class TestHelpFile final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void titleAndLanguage();
    void contexts_data();
    void contexts();
    void everyContentsEntryIsAStoredPage();
    void everyLinkResolves();
    void pagesReadInTheirLanguage();
    void sameTopicsAsTheJapaneseFile();
    void pagesNameWhatTheProgramShows();
    void f1ShowsTheOverviewAndTheDialogTopic();
    void contentsShowEveryNameWhole();
    void firstPageNamesTheVersion();

private:
    struct HelpFile
    {
        std::shared_ptr<const ChmArchive> archive;
        std::unique_ptr<ChmContextMap> map;
        ChmTextDecoder decoder;
        QStringList pages; // every stored HTML page
    };
    void read(const QString &path); // into m_files, once
    static QStringList outline(const HelpFile &file);

    std::map<QString, HelpFile> m_files; // read once each, by path
    const HelpFile *m_file = nullptr;    // the one of the current global row
    // The current file's parts, as the tests below use them.
    std::shared_ptr<const ChmArchive> m_archive;
    const ChmContextMap *m_map = nullptr;
    ChmTextDecoder m_decoder;
    QStringList m_pages;
};

// Every test runs for both help files that the build installs beside the program.
void TestHelpFile::initTestCase_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<uint>("languageId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("overview");
    QTest::addColumn<QString>("dialogTopic");
    QTest::addColumn<QString>("exitButton");
    // What the first heading of every page holds: a letter of the page's language.
    QTest::addColumn<QRegularExpression>("heading");
    // The only Japanese text an English page may hold: the folder name that every language keeps.
    QTest::addColumn<QString>("keptName");
    // The word before the version number on the first page.
    QTest::addColumn<QString>("versionWord");

    QTest::newRow("Japanese") << QStringLiteral(HELP_FILE) << 0x0411u << "ＸＱタイマー ヘルプ"
                              << "ＸＱタイマーの概要"
                              << "お知らせのダイアログ"
                              << "ＸＱタイマー終了(E)"
                              << QRegularExpression(
                                     QStringLiteral("<h1>[^<]*[\\x{3040}-\\x{30ff}]"))
                              << QString() << "バージョン";
    QTest::newRow("English") << QStringLiteral(HELP_FILE_EN) << 0x0409u << "XQ Timer Help"
                             << "About XQ Timer"
                             << "The alarm dialog"
                             << "Quit XQ Timer"
                             << QRegularExpression(QStringLiteral("<h1>[A-Z][^<]*</h1>"))
                             << "ダブルクリック"
                             << "version";
}

void TestHelpFile::init()
{
    QFETCH_GLOBAL(QString, file);
    read(file);
    if (QTest::currentTestFailed())
        return;
    m_file = &m_files.at(file);
    m_archive = m_file->archive;
    m_map = m_file->map.get();
    m_decoder = m_file->decoder;
    m_pages = m_file->pages;
}

void TestHelpFile::read(const QString &path)
{
    if (m_files.count(path))
        return;
    HelpFile file;
    ChmReader reader(Reader);
    QSignalSpy spy(&reader, &ChmReader::finished);
    reader.read(path);
    QVERIFY(spy.wait(15000));
    file.archive = spy.takeFirst().at(0).value<std::shared_ptr<const ChmArchive>>();
    QVERIFY(file.archive);
    QCOMPARE(file.archive->error(), ChmArchive::Error::None);
    QVERIFY(file.archive->isComplete());

    file.map
        = std::make_unique<ChmContextMap>(view(file.archive->object(QStringLiteral("/#IVB"))),
                                          view(file.archive->object(QStringLiteral("/#STRINGS"))),
                                          view(file.archive->object(QStringLiteral("/#SYSTEM"))));
    file.decoder
        = ChmTextDecoder(ChmCharset::codePageForLanguage(file.map->languageId().value_or(0)));
    for (const std::string &entry : file.archive->entries()) {
        const QString page = QString::fromStdString(entry);
        if (page.endsWith(u".html"))
            file.pages.append(page);
    }
    QVERIFY(file.pages.size() >= 10);
    m_files.emplace(path, std::move(file));
}

QStringList TestHelpFile::outline(const HelpFile &file)
{
    QByteArray sitemap;
    for (const std::string &entry : file.archive->entries()) {
        if (QString::fromStdString(entry).endsWith(u".hhc", Qt::CaseInsensitive))
            sitemap = file.archive->object(QString::fromStdString(entry));
    }
    QStringList result;
    collectOutline(ChmContents::parse(file.decoder.decodePage(sitemap)), 0, result);
    return result;
}

void TestHelpFile::titleAndLanguage()
{
    QFETCH_GLOBAL(uint, languageId);
    QFETCH_GLOBAL(QString, title);

    QCOMPARE(m_map->languageId(), std::optional<std::uint32_t>(languageId));
    QCOMPARE(m_decoder.decodeText(QByteArray::fromStdString(m_map->title())), title);
}

void TestHelpFile::contexts_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("page");

    QTest::newRow("0: F1 in the main window and the dialog's Help button")
        << 0 << "/pages/index.html";
    QTest::newRow("200: F1 in the alarm dialog") << 200 << "/pages/dialog.html";
}

void TestHelpFile::contexts()
{
    QFETCH(int, context);
    QFETCH(QString, page);
    QFETCH_GLOBAL(QString, overview);
    QFETCH_GLOBAL(QString, dialogTopic);
    const QString heading = context == 0 ? overview : dialogTopic;

    // 200 is mapped by number; 0 is no number for the help compiler and opens the default topic.
    QCOMPARE(bool(m_map->mappedPath(context)), context != 0);
    const auto topic = m_map->topicFor(context, m_archive->entries());
    QVERIFY(topic);
    QCOMPARE(QString::fromStdString(topic->path), page);
    QVERIFY(m_decoder.decodePage(m_archive->object(page))
                .contains(QStringLiteral("<h1>") + heading + QStringLiteral("</h1>")));
}

void TestHelpFile::everyContentsEntryIsAStoredPage()
{
    QFETCH_GLOBAL(QString, dialogTopic);

    QByteArray sitemap;
    for (const std::string &entry : m_archive->entries()) {
        if (QString::fromStdString(entry).endsWith(u".hhc", Qt::CaseInsensitive))
            sitemap = m_archive->object(QString::fromStdString(entry));
    }
    QVERIFY(!sitemap.isEmpty());
    QStringList locals;
    QStringList names;
    collectPages(ChmContents::parse(m_decoder.decodePage(sitemap)), locals, names);
    QVERIFY(names.contains(dialogTopic));
    for (const QString &name : std::as_const(names))
        QVERIFY2(!name.contains(QChar::ReplacementCharacter), qPrintable(name));

    std::set<QString> listed;
    for (const QString &local : locals) {
        const auto topic = ChmContextMap::findEntry(local.toStdString(), m_archive->entries());
        QVERIFY2(topic, qPrintable(local));
        listed.insert(QString::fromStdString(topic->path));
    }
    // And no page is left out of the contents.
    for (const QString &page : std::as_const(m_pages))
        QVERIFY2(listed.count(page), qPrintable(page));
}

void TestHelpFile::everyLinkResolves()
{
    static const QRegularExpression reference(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""),
                                              QRegularExpression::CaseInsensitiveOption);
    int links = 0;
    for (const QString &page : std::as_const(m_pages)) {
        const QString html = m_decoder.decodePage(m_archive->object(page));
        const QUrl base(QStringLiteral("chm:") + page);
        for (auto it = reference.globalMatch(html); it.hasNext();) {
            const QUrl target = base.resolved(QUrl(it.next().captured(1)));
            if (target.scheme() != u"chm")
                continue;
            QVERIFY2(m_archive->contains(target.path()),
                     qPrintable(page + QStringLiteral(" → ") + target.toString()));
            ++links;
        }
    }
    QVERIFY(links > 50);
}

void TestHelpFile::pagesReadInTheirLanguage()
{
    QFETCH_GLOBAL(QRegularExpression, heading);
    QFETCH_GLOBAL(QString, keptName);
    QFETCH_GLOBAL(QString, exitButton);

    for (const QString &page : std::as_const(m_pages)) {
        QString html = m_decoder.decodePage(m_archive->object(page));
        QVERIFY2(!html.contains(QChar::ReplacementCharacter), qPrintable(page));
        QVERIFY2(html.contains(heading), qPrintable(page));
        if (!keptName.isEmpty()) {
            const QRegularExpressionMatch left = Japanese.match(html.remove(keptName));
            QVERIFY2(!left.hasMatch(), qPrintable(page + QStringLiteral(": ") + left.captured()));
        }
    }
    QVERIFY(m_decoder.decodePage(m_archive->object(QStringLiteral("/pages/dialog.html")))
                .contains(exitButton));
}

// Each language's file has the same pages under the same names, in the same contents tree.
void TestHelpFile::sameTopicsAsTheJapaneseFile()
{
    QFETCH_GLOBAL(QString, file);
    const QString japanesePath = QStringLiteral(HELP_FILE);
    if (file == japanesePath)
        QSKIP("the Japanese file is the one the others follow");
    read(japanesePath);
    if (QTest::currentTestFailed())
        return;
    const HelpFile &japanese = m_files.at(japanesePath);

    QCOMPARE(m_pages, japanese.pages);
    QCOMPARE(outline(*m_file), outline(japanese));
}

// Where a Japanese page names a caption, key or box text of the program, the page of the same
// name in the other language names that text as the program shows it in that language.
void TestHelpFile::pagesNameWhatTheProgramShows()
{
    QFETCH_GLOBAL(QString, file);
    const QString japanesePath = QStringLiteral(HELP_FILE);
    if (file == japanesePath)
        QSKIP("the Japanese file names the program's source texts");
    read(japanesePath);
    if (QTest::currentTestFailed())
        return;
    const HelpFile &japanese = m_files.at(japanesePath);

    struct Shown
    {
        QString catalogTexts; // for the failure message
        QRegularExpression source;
        QRegularExpression translation;
    };
    std::vector<Shown> texts;
    QFile catalog(QStringLiteral(CATALOG));
    QVERIFY2(catalog.open(QIODevice::ReadOnly), qPrintable(catalog.errorString()));
    for (const auto &[context, source, comment, translation] : FinishedCatalogTexts(catalog)) {
        if (translation.isEmpty())
            continue;
        // A Japanese text of a few characters, such as ＯＫ or 時刻, stands for many things.
        QRegularExpression shownSource = shownText(source, 5);
        if (shownSource.pattern().isEmpty())
            continue;
        QRegularExpression shownTranslation = shownText(translation, 1);
        QVERIFY2(!shownTranslation.pattern().isEmpty(), qPrintable(translation));
        texts.push_back({source + QStringLiteral(" → ") + translation,
                         std::move(shownSource),
                         std::move(shownTranslation)});
    }
    QVERIFY(texts.size() >= 20);

    int named = 0;
    for (const QString &page : std::as_const(m_pages)) {
        const QString original
            = pageText(japanese.decoder.decodePage(japanese.archive->object(page)));
        const QString translated = pageText(m_decoder.decodePage(m_archive->object(page)));
        for (const Shown &text : texts) {
            if (!original.contains(text.source))
                continue;
            ++named;
            QVERIFY2(translated.contains(text.translation),
                     qPrintable(page + QStringLiteral(": ") + text.catalogTexts));
        }
    }
    QVERIFY(named > 20);
}

void TestHelpFile::f1ShowsTheOverviewAndTheDialogTopic()
{
    QFETCH_GLOBAL(QString, file);
    QFETCH_GLOBAL(QString, title);
    QFETCH_GLOBAL(QString, overview);
    QFETCH_GLOBAL(QString, dialogTopic);

    ChmHelp help(Reader);
    struct Case
    {
        int context;
        const char *page;
        const QString &entry;
    };
    const Case cases[]
        = {{0, "/pages/index.html", overview}, {200, "/pages/dialog.html", dialogTopic}};
    for (const auto &[context, page, entry] : cases) {
        help.showContext(file, context);
        QWidget *window = helpWindow();
        QVERIFY(window);
        auto *browser = window->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"));
        QTRY_COMPARE_WITH_TIMEOUT(browser->source().path(), QString::fromUtf8(page), 15000);
        QCOMPARE(window->windowTitle(), title);
        auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("helpContents"));
        QVERIFY(tree->currentItem());
        QCOMPARE(tree->currentItem()->text(0), entry);
    }
}

void TestHelpFile::contentsShowEveryNameWhole()
{
    QFETCH_GLOBAL(QString, file);
    ChmHelp help(Reader);
    help.showContext(file, 0);
    QWidget *window = helpWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("helpContents"));
    QTRY_VERIFY_WITH_TIMEOUT(tree->topLevelItemCount() > 0, 15000);
    // Each name with the text margins that the item view draws on either side of it.
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    const auto cutOff = [&] {
        QStringList names;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const int right = tree->visualItemRect(*it).left() + 2 * margin
                              + tree->fontMetrics().horizontalAdvance((*it)->text(0));
            if (right > tree->viewport()->width())
                names.append((*it)->text(0));
        }
        return names;
    };
    QTRY_COMPARE(cutOff(), QStringList());
}

// The first page names the version the build declares, filled in when the help was compiled, and
// no page shows a placeholder of the build.
void TestHelpFile::firstPageNamesTheVersion()
{
    QFETCH_GLOBAL(QString, versionWord);

    const QString text
        = pageText(m_decoder.decodePage(m_archive->object(QStringLiteral("/pages/index.html"))));
    // The number with what follows it up to a space, less a sentence's closing period.
    const QRegularExpression named(QRegularExpression::escape(versionWord)
                                       + QStringLiteral(" (\\S*[^\\s.。])"),
                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = named.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    QCOMPARE(match.captured(1), QStringLiteral(XQ_VERSION));

    for (const QString &page : std::as_const(m_pages)) {
        const QString html = m_decoder.decodePage(m_archive->object(page));
        QVERIFY2(!html.contains(QStringLiteral("@XQ_")), qPrintable(page));
    }
}

QTEST_MAIN(TestHelpFile)
#include "test_helpfile.moc"
