#include "chm/ChmArchive.h"
#include "chm/ChmCharset.h"
#include "chm/ChmContents.h"
#include "chm/ChmContextMap.h"
#include "chm/ChmTextDecoder.h"
#include "platform/help/ChmReader.h"
#include "ui/help/ChmHelp.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>

#include <memory>
#include <set>

namespace {

const QString HelpFile = QStringLiteral(HELP_FILE);
const QString Reader = QStringLiteral(READER);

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
    void initTestCase();
    void titleAndLanguage();
    void contexts_data();
    void contexts();
    void everyContentsEntryIsAStoredPage();
    void everyLinkResolves();
    void pagesReadAsJapanese();
    void f1ShowsTheOverviewAndTheDialogTopic();

private:
    std::shared_ptr<const ChmArchive> m_archive;
    std::unique_ptr<ChmContextMap> m_map;
    ChmTextDecoder m_decoder;
    QStringList m_pages; // every stored HTML page
};

void TestHelpFile::initTestCase()
{
    ChmReader reader(Reader);
    QSignalSpy spy(&reader, &ChmReader::finished);
    reader.read(HelpFile);
    QVERIFY(spy.wait(15000));
    m_archive = spy.takeFirst().at(0).value<std::shared_ptr<const ChmArchive>>();
    QVERIFY(m_archive);
    QCOMPARE(m_archive->error(), ChmArchive::Error::None);
    QVERIFY(m_archive->isComplete());

    m_map = std::make_unique<ChmContextMap>(view(m_archive->object(QStringLiteral("/#IVB"))),
                                            view(m_archive->object(QStringLiteral("/#STRINGS"))),
                                            view(m_archive->object(QStringLiteral("/#SYSTEM"))));
    m_decoder = ChmTextDecoder(ChmCharset::codePageForLanguage(m_map->languageId().value_or(0)));
    for (const std::string &entry : m_archive->entries()) {
        const QString path = QString::fromStdString(entry);
        if (path.endsWith(u".html"))
            m_pages.append(path);
    }
    QVERIFY(m_pages.size() >= 10);
}

void TestHelpFile::titleAndLanguage()
{
    QCOMPARE(m_map->languageId(), std::optional<std::uint32_t>(0x0411));
    QCOMPARE(m_decoder.decodeText(QByteArray::fromStdString(m_map->title())),
             QStringLiteral("ＸＱタイマー ヘルプ"));
}

void TestHelpFile::contexts_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("heading");

    QTest::newRow("0: F1 in the main window and the dialog's Help button")
        << 0 << "/pages/index.html"
        << "ＸＱタイマーの概要";
    QTest::newRow("200: F1 in the alarm dialog") << 200 << "/pages/dialog.html"
                                                 << "お知らせのダイアログ";
}

void TestHelpFile::contexts()
{
    QFETCH(int, context);
    QFETCH(QString, page);
    QFETCH(QString, heading);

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
    QByteArray sitemap;
    for (const std::string &entry : m_archive->entries()) {
        if (QString::fromStdString(entry).endsWith(u".hhc", Qt::CaseInsensitive))
            sitemap = m_archive->object(QString::fromStdString(entry));
    }
    QVERIFY(!sitemap.isEmpty());
    QStringList locals;
    QStringList names;
    collectPages(ChmContents::parse(m_decoder.decodePage(sitemap)), locals, names);
    QVERIFY(names.contains(QStringLiteral("お知らせのダイアログ")));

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

void TestHelpFile::pagesReadAsJapanese()
{
    for (const QString &page : std::as_const(m_pages)) {
        const QString html = m_decoder.decodePage(m_archive->object(page));
        QVERIFY2(!html.contains(QChar::ReplacementCharacter), qPrintable(page));
        QVERIFY2(
            html.contains(QRegularExpression(QStringLiteral("<h1>[^<]*[\\x{3040}-\\x{30ff}]"))),
            qPrintable(page));
    }
    QVERIFY(m_decoder.decodePage(m_archive->object(QStringLiteral("/pages/dialog.html")))
                .contains(QStringLiteral("ＸＱタイマー終了(E)")));
}

void TestHelpFile::f1ShowsTheOverviewAndTheDialogTopic()
{
    ChmHelp help(Reader);
    struct Case
    {
        int context;
        const char *page;
        const char *entry;
    };
    const Case cases[] = {{0, "/pages/index.html", "ＸＱタイマーの概要"},
                          {200, "/pages/dialog.html", "お知らせのダイアログ"}};
    for (const auto &[context, page, entry] : cases) {
        help.showContext(HelpFile, context);
        QWidget *window = helpWindow();
        QVERIFY(window);
        auto *browser = window->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"));
        QTRY_COMPARE_WITH_TIMEOUT(browser->source().path(), QString::fromUtf8(page), 15000);
        QCOMPARE(window->windowTitle(), QStringLiteral("ＸＱタイマー ヘルプ"));
        auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("helpContents"));
        QVERIFY(tree->currentItem());
        QCOMPARE(tree->currentItem()->text(0), QString::fromUtf8(entry));
    }
}

QTEST_MAIN(TestHelpFile)
#include "test_helpfile.moc"
