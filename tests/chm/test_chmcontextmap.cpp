/*
 * Checks how a help context number is turned into a page by way of three binary tables: #IVB maps
 * the number to an offset, #STRINGS holds the path at that offset, and #SYSTEM names the default
 * topic shown when the mapping fails. Small builders make the tables byte by byte, so a row can
 * damage exactly one detail. The tests cover good tables, damaged ones, tables cut at each length,
 * and the title and language read from #SYSTEM. Results are compared with the paths in
 * FixtureEntries, which play the part of the files stored in the help file.
 */
#include "chm/ChmContextMap.h"

#include <QTest>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::initializer_list<std::pair<quint32, quint32>>;
using SystemEntries = std::initializer_list<std::pair<quint16, QByteArray>>;

// Writes the lowest byte first whatever the machine's own byte order: 200 becomes C8 00 00 00.
void appendU32(QByteArray &bytes, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xff));
}

void appendU16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xff));
    bytes.append(char(value >> 8));
}

// #IVB: the byte count of the pairs (or a given, possibly false, count), then the pairs.
QByteArray makeIvb(Pairs pairs, std::optional<quint32> declared = std::nullopt)
{
    QByteArray bytes;
    // Eight bytes per pair, two 32-bit numbers. One pair {200, 1} thus gives a count of 8 and a
    // table of 12 bytes; a declared count replaces only the first field and leaves the pairs
    // whole.
    appendU32(bytes, declared.value_or(quint32(pairs.size() * 8)));
    for (const auto &[context, offset] : pairs) {
        appendU32(bytes, context);
        appendU32(bytes, offset);
    }
    return bytes;
}

// #SYSTEM: version 3, then code, length and data for each entry.
QByteArray makeSystem(SystemEntries entries)
{
    QByteArray bytes;
    appendU32(bytes, 3);
    for (const auto &[code, data] : entries) {
        appendU16(bytes, code);
        // The length field has 16 bits, so the data of one entry must stay below 65536 bytes. It
        // counts the NUL when the data carries one.
        appendU16(bytes, quint16(data.size()));
        bytes.append(data);
    }
    return bytes;
}

// A QByteArray made from a C string does not count the terminator in its size, so the NUL is added
// as a byte of data: nul("alarm.html") holds 11 bytes.
QByteArray nul(const char *text)
{
    return QByteArray(text) + '\0';
}

// Owns nothing: the bytes must outlive the view. The tests keep their arrays in variables that
// live longer than the map built on them. The size is passed explicitly because the tables contain
// NUL bytes.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

std::vector<std::string> toEntries(const QStringList &list)
{
    std::vector<std::string> entries;
    for (const QString &entry : list)
        entries.push_back(entry.toStdString());
    return entries;
}

// Two pages are called alarm.html, one at the top and one under /topics/, so that matching by the
// file name alone would not be enough. "/topics/" is a folder entry, there to be refused as a
// page.
const QStringList FixtureEntries{
    "/index.html", "/alarm.html", "/topics/", "/topics/alarm.html", "/topics/japanese.html"};

// #STRINGS with "alarm.html" at offset 1, as help compilers start the table with a NUL.
const QByteArray AlarmStrings = '\0' + nul("alarm.html");
// With a header of 4 bytes, an entry header of 4 and 11 bytes of data, this table is 19 bytes
// long.
const QByteArray DefaultSystem = makeSystem({{2, nul("index.html")}});

} // namespace

class TestChmContextMap final : public QObject
{
    Q_OBJECT

private slots:
    void topicFor_data();
    void topicFor();
    void damagedTables_data();
    void damagedTables();
    void everyCutOfAGoodTable();
    void systemEntries_data();
    void systemEntries();
};

void TestChmContextMap::topicFor_data()
{
    QTest::addColumn<QByteArray>("ivb");
    QTest::addColumn<QByteArray>("strings");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("anchor");

    const QByteArray map = makeIvb({{200, 1}});
    QTest::newRow("mapped number") << map << AlarmStrings << FixtureEntries << 200 << "/alarm.html"
                                   << "";
    QTest::newRow("unmapped number shows the default topic")
        << map << AlarmStrings << FixtureEntries << 12345 << "/index.html"
        << "";
    QTest::newRow("context 0, never mapped, shows the default topic")
        << map << AlarmStrings << FixtureEntries << 0 << "/index.html"
        << "";
    // Zero is an ordinary number when a pair names it, unlike in the row before.
    QTest::newRow("context 0 when a file does map it")
        << makeIvb({{0, 1}}) << AlarmStrings << FixtureEntries << 0 << "/alarm.html"
        << "";
    // The signed context is compared by its 32-bit pattern, so -1 finds the pair stored as
    // 0xffffffff.
    QTest::newRow("negative number")
        << makeIvb({{0xffffffffu, 1}}) << AlarmStrings << FixtureEntries << -1 << "/alarm.html"
        << "";
    // Both "/alarm.html" and "/topics/alarm.html" are tails of this path; the longer one must win.
    QTest::newRow("absolute build path matches the longest stored tail")
        << map << '\0' + nul("/home/build/help/topics/alarm.html") << FixtureEntries << 200
        << "/topics/alarm.html"
        << "";
    QTest::newRow("Windows build path with backslashes")
        << map << '\0' + nul("C:\\build\\help\\topics\\alarm.html") << FixtureEntries << 200
        << "/topics/alarm.html"
        << "";
    QTest::newRow("relative path with backslashes")
        << map << '\0' + nul("topics\\alarm.html") << FixtureEntries << 200 << "/topics/alarm.html"
        << "";
    QTest::newRow("letter case differs")
        << map << '\0' + nul("/TOPICS/Alarm.HTML") << FixtureEntries << 200 << "/topics/alarm.html"
        << "";
    // "alarm.html" does end this path, but the character before it is "y" and not a separator, so
    // the default topic is shown.
    QTest::newRow("a tail must start at a folder, not inside a name")
        << map << '\0' + nul("/build/myalarm.html") << FixtureEntries << 200 << "/index.html"
        << "";
    QTest::newRow("anchor kept apart from the page")
        << map << '\0' + nul("topics/alarm.html#snooze") << FixtureEntries << 200
        << "/topics/alarm.html"
        << "snooze";
    // Everything up to and including "::" names the help file and is dropped before the page is
    // looked up.
    QTest::newRow("page named as in a link into the file")
        << map << '\0' + nul("ms-its:XQTM.chm::/topics/japanese.html") << FixtureEntries << 200
        << "/topics/japanese.html"
        << "";
    QTest::newRow("mapped page missing from the file shows the default topic")
        << map << '\0' + nul("gone.html") << FixtureEntries << 200 << "/index.html"
        << "";
    // The path does match the stored "/topics/" entry, yet an entry for a folder must not be
    // returned.
    QTest::newRow("mapped folder is not a page")
        << map << '\0' + nul("/build/topics/") << FixtureEntries << 200 << "/index.html"
        << "";
    // Offset 500 lies outside the 12 bytes of AlarmStrings. The search must go on to the next pair
    // for 200 instead of giving up at the first.
    QTest::newRow("broken pair skipped for a later one of the same number")
        << makeIvb({{200, 500}, {200, 1}}) << AlarmStrings << FixtureEntries << 200 << "/alarm.html"
        << "";
    // The default topic is looked up among the stored files too, so with none there is no topic at
    // all.
    QTest::newRow("no stored files at all") << map << AlarmStrings << QStringList() << 200 << ""
                                            << "";
}

void TestChmContextMap::topicFor()
{
    QFETCH(QByteArray, ivb);
    QFETCH(QByteArray, strings);
    QFETCH(QStringList, entries);
    QFETCH(int, context);
    QFETCH(QString, path);
    QFETCH(QString, anchor);

    const ChmContextMap map(view(ivb), view(strings), view(DefaultSystem));
    const auto topic = map.topicFor(context, toEntries(entries));
    // An empty path in the row means that no topic may be returned.
    if (path.isEmpty()) {
        QVERIFY(!topic);
        return;
    }
    // QVERIFY leaves the function on failure, so the lines below can use the topic's members.
    QVERIFY(topic);
    QCOMPARE(QString::fromStdString(topic->path), path);
    QCOMPARE(QString::fromStdString(topic->anchor), anchor);
}

void TestChmContextMap::damagedTables_data()
{
    QTest::addColumn<QByteArray>("ivb");
    QTest::addColumn<QByteArray>("strings");
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QString>("path");

    const QByteArray map = makeIvb({{200, 1}});
    QTest::newRow("offset past the end of #STRINGS")
        << makeIvb({{200, 1000}}) << AlarmStrings << DefaultSystem << "/index.html";
    // The table has 12 bytes, so its last valid offset is 11 and offset 12 is the first one
    // outside.
    QTest::newRow("offset at the very end of #STRINGS")
        << makeIvb({{200, quint32(AlarmStrings.size())}}) << AlarmStrings << DefaultSystem
        << "/index.html";
    QTest::newRow("offset of 0xffffffff")
        << makeIvb({{200, 0xffffffffu}}) << AlarmStrings << DefaultSystem << "/index.html";
    // The length is given because the literal starts with a NUL: one NUL and ten letters make 11
    // bytes, with no NUL after the name. A path that runs to the end of #STRINGS unterminated is
    // refused.
    QTest::newRow("path without its NUL")
        << map << QByteArray("\0alarm.html", 11) << DefaultSystem << "/index.html";
    // Offset 0 is the NUL that opens the table, so the path found there has no characters.
    QTest::newRow("empty path") << makeIvb({{200, 0}}) << AlarmStrings << DefaultSystem
                                << "/index.html";
    QTest::newRow("#IVB length larger than its data: the pairs present count")
        << makeIvb({{200, 1}}, 0xfffffff0u) << AlarmStrings << DefaultSystem << "/alarm.html";
    // A count of 8 covers the pair for 1 only, so the pair for 200 is present in the data but must
    // not be used.
    QTest::newRow("#IVB length smaller than its data: later pairs ignored")
        << makeIvb({{1, 1}, {200, 1}}, 8) << AlarmStrings << DefaultSystem << "/index.html";
    // Ten bytes leave the count and six of the pair's eight bytes.
    QTest::newRow("#IVB with half a pair")
        << makeIvb({{200, 1}}).left(10) << AlarmStrings << DefaultSystem << "/index.html";
    QTest::newRow("#IVB shorter than its length field")
        << QByteArray("\x08\x00", 2) << AlarmStrings << DefaultSystem << "/index.html";
    // The entry declares 11 bytes but only 8 remain after the cut. With the other tables empty,
    // nothing else can supply a page.
    QTest::newRow("#SYSTEM entry longer than the data left")
        << QByteArray() << QByteArray() << DefaultSystem.left(DefaultSystem.size() - 3) << "";
    // Unlike a path in #STRINGS, the text here may end with its entry, whose length is known.
    QTest::newRow("#SYSTEM default topic without its NUL")
        << QByteArray() << QByteArray() << makeSystem({{2, "index.html"}}) << "/index.html";
    QTest::newRow("#SYSTEM entries after a cut one are not read")
        << QByteArray() << QByteArray() << makeSystem({{2, "index.html"}}).left(8) + DefaultSystem
        << "";
    // Empty entries take up just their 4-byte headers, so the reader has to move on past them to
    // reach code 2.
    QTest::newRow("#SYSTEM of empty entries then the default topic")
        << QByteArray() << QByteArray()
        << makeSystem({{0, {}}, {0, {}}, {9, {}}, {2, nul("index.html")}}) << "/index.html";
    QTest::newRow("#SYSTEM shorter than its version")
        << QByteArray() << QByteArray() << QByteArray("\x03\x00", 2) << "";
    QTest::newRow("all three empty") << QByteArray() << QByteArray() << QByteArray() << "";
}

void TestChmContextMap::damagedTables()
{
    QFETCH(QByteArray, ivb);
    QFETCH(QByteArray, strings);
    QFETCH(QByteArray, system);
    QFETCH(QString, path);

    const ChmContextMap map(view(ivb), view(strings), view(system));
    // The context is fixed at 200, the number the rows map. A missing topic is compared as an
    // empty path.
    const auto topic = map.topicFor(200, toEntries(FixtureEntries));
    QCOMPARE(topic ? QString::fromStdString(topic->path) : QString(), path);
}

// Every prefix of a sound set of tables must give the mapped page, the default page or nothing.
void TestChmContextMap::everyCutOfAGoodTable()
{
    // Offset 12 is where the second path starts, right after the 12 bytes of AlarmStrings.
    const QByteArray fullIvb = makeIvb({{200, 1}, {300, 12}});
    const QByteArray fullStrings = AlarmStrings + nul("/b/topics/japanese.html");
    const QByteArray fullSystem = makeSystem(
        {{9, nul("HHA Version 4.74")}, {4, QByteArray("\x11\x04\0\0", 4)}, {2, nul("index.html")}});
    const std::vector<std::string> entries = toEntries(FixtureEntries);
    const QStringList allowed{"", "/index.html", "/alarm.html", "/topics/japanese.html"};

    for (const QByteArray *table : {&fullIvb, &fullStrings, &fullSystem}) {
        // The bound is inclusive, so the last round runs with the whole table.
        for (qsizetype cut = 0; cut <= table->size(); ++cut) {
            const QByteArray shortened = table->left(cut);
            // One table is cut while the other two stay whole. Both sides of each choice are named
            // arrays of the same type, so the view refers to one of them and not to a temporary
            // copy.
            const ChmContextMap map(view(table == &fullIvb ? shortened : fullIvb),
                                    view(table == &fullStrings ? shortened : fullStrings),
                                    view(table == &fullSystem ? shortened : fullSystem));
            // Context 0 has no pair here and so tries the default topic, while 200 and 300 go
            // through #IVB and #STRINGS.
            for (const int context : {0, 200, 300}) {
                const auto topic = map.topicFor(context, entries);
                const QString path = topic ? QString::fromStdString(topic->path) : QString();
                QVERIFY2(allowed.contains(path), qPrintable(path));
            }
        }
    }
}

void TestChmContextMap::systemEntries_data()
{
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<qint64>("language"); // -1 for none

    const QByteArray japaneseTitle(
        "\x82\x77\x82\x70\x83\x5e\x83\x43\x83\x7d\x81\x5b"); // ＸＱタイマー
    // The title is expected back as the same bytes, not converted from Shift_JIS. The language is
    // the number in the first four bytes, lowest first: 11 04 00 00 gives 0x0411.
    QTest::newRow("Japanese title and language")
        << makeSystem({{3, nul(japaneseTitle)}, {4, QByteArray("\x11\x04\0\0\0\0\0\0", 8)}})
        << japaneseTitle << qint64(0x0411);
    QTest::newRow("English language")
        << makeSystem({{3, nul("Help")}, {4, QByteArray("\x09\x04\0\0", 4)}}) << QByteArray("Help")
        << qint64(0x0409);
    // Two bytes are fewer than the four the number takes, so no language is reported rather than a
    // partly read one.
    QTest::newRow("language entry too short to hold an LCID")
        << makeSystem({{4, QByteArray("\x11\x04", 2)}}) << QByteArray() << qint64(-1);
    QTest::newRow("first title wins")
        << makeSystem({{3, nul("First")}, {3, nul("Second")}}) << QByteArray("First") << qint64(-1);
    QTest::newRow("title cut by the end of its entry")
        << makeSystem({{3, "Tit"}}) << QByteArray("Tit") << qint64(-1);
}

void TestChmContextMap::systemEntries()
{
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, title);
    QFETCH(qint64, language);

    const ChmContextMap map({}, {}, view(system));
    QCOMPARE(QByteArray::fromStdString(map.title()), title);
    // Compared before the value is used: if a language is expected and missing, the test ends here
    // and the line below does not read an empty result.
    QCOMPARE(map.languageId().has_value(), language >= 0);
    if (language >= 0)
        QCOMPARE(qint64(*map.languageId()), language);
}

QTEST_GUILESS_MAIN(TestChmContextMap)
#include "test_chmcontextmap.moc"
