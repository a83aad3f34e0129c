/*
 * Checks how bytes without a declared encoding become text, and text becomes paragraphs of a
 * QTextDocument. decode() is tested alone for the choice of encoding: a byte order mark decides
 * first, then valid UTF-8, then the legacy code page passed in. read() is tested on documents for
 * line ends, plain formats, and refusals that must leave the old content in place.
 * LegacyCodePage::forLocale() is checked apart, as a table from locale to code page number.
 */
#include "message/LegacyCodePage.h"
#include "message/PlainTextReader.h"
#include "tests/message/DocumentMarkup.h"

#include <QTest>

#include <stop_token>

namespace {

// Reads up to the terminating NUL, so U+0000 cannot be part of a text given here.
QString u(const char16_t *text)
{
    return QStringView(text).toString();
}

// Takes int because values above 127 do not fit a signed char in braces without a narrowing error;
// the cast keeps the low eight bits. NUL bytes are kept, as the list carries its own length.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int v : values)
        result.append(static_cast<char>(v));
    return result;
}

} // namespace

class TestPlainTextReader final : public QObject
{
    Q_OBJECT

private slots:
    void encodings_data();
    void encodings();
    void lineEnds_data();
    void lineEnds();
    void textIsRegular();
    void binary_data();
    void binary();
    void codePageForLocale_data();
    void codePageForLocale();
    void stopRequested();
};

// The code page of a row often belongs to another encoding than the data, so a row that wrongly
// fell back to it would give other text.
void TestPlainTextReader::encodings_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("legacyCodePage");
    QTest::addColumn<QString>("text");

    QTest::newRow("UTF-16 LE mark")
        << bytes({0xFF, 0xFE, 0xE5, 0x65, 0x41, 0x00}) << 1252 << u(u"日A");
    QTest::newRow("UTF-16 BE mark")
        << bytes({0xFE, 0xFF, 0x65, 0xE5, 0x00, 0x41}) << 1252 << u(u"日A");
    QTest::newRow("UTF-8 mark") << bytes({0xEF, 0xBB, 0xBF, 0xE6, 0x97, 0xA5, 0x41}) << 932
                                << u(u"日A");
    // Only the first mark is taken off. The rest is read in pairs, low byte first: EF BB is U+BBEF
    // and BF 00 is U+00BF.
    QTest::newRow("UTF-16 LE mark before UTF-8 mark")
        << bytes({0xFF, 0xFE, 0xEF, 0xBB, 0xBF, 0x00}) << 1252 << u(u"\uBBEF\u00BF");
    QTest::newRow("second mark is text")
        << bytes({0xFF, 0xFE, 0xFF, 0xFE, 0x41, 0x00}) << 1252 << u(u"\uFEFFA");
    // The byte 42 has no partner, so it becomes one replacement character instead of being
    // dropped.
    QTest::newRow("odd length UTF-16 LE")
        << bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}) << 1252 << u(u"A\uFFFD");
    QTest::newRow("odd length UTF-16 BE") << bytes({0xFE, 0xFF, 0x00}) << 1252 << u(u"\uFFFD");
    // After a UTF-8 mark there is no way back to the code page: 93 FA would be one character in
    // 932, but gives two replacement characters here.
    QTest::newRow("invalid UTF-8 after the mark")
        << bytes({0xEF, 0xBB, 0xBF, 0x93, 0xFA}) << 932 << u(u"\uFFFD\uFFFD");
    QTest::newRow("UTF-8 without mark") << bytes({0xE6, 0x97, 0xA5, 0x41}) << 932 << u(u"日A");
    QTest::newRow("ASCII") << QByteArray("plain") << 932 << "plain";
    QTest::newRow("Shift_JIS without mark")
        << bytes({0x93, 0xFA, 0x96, 0x7B, 0x41}) << 932 << u(u"日本A");
    QTest::newRow("Windows-1252 without mark")
        << bytes({0x93, 0x63, 0x61, 0x66, 0xE9, 0x94}) << 1252 << u(u"“café”");
    QTest::newRow("Cyrillic without mark") << bytes({0xCF, 0xF0, 0xE8}) << 1251 << u(u"При");
    // These bytes have the shape of U+D800, a surrogate, which UTF-8 does not allow, so each byte
    // is read as Windows-1252 instead.
    QTest::newRow("UTF-8 surrogate is not UTF-8")
        << bytes({0xED, 0xA0, 0x80}) << 1252 << u(u"í\u00A0€");
    // E6 announces three bytes and only two are there. Without a mark, that makes the whole text
    // fall back to the code page, including the valid 41.
    QTest::newRow("cut-off UTF-8 is not UTF-8") << bytes({0x41, 0xE6, 0x97}) << 1252 << u(u"Aæ—");
    QTest::newRow("empty") << QByteArray() << 932 << "";
    QTest::newRow("only a mark") << bytes({0xFF, 0xFE}) << 932 << "";
}

void TestPlainTextReader::encodings()
{
    QFETCH(QByteArray, data);
    QFETCH(int, legacyCodePage);
    QFETCH(QString, text);

    QCOMPARE(QStringView(PlainTextReader::decode(data, legacyCodePage)).toString(), text);
}

void TestPlainTextReader::lineEnds_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("paragraphs");

    QTest::newRow("LF") << QByteArray("a\nb\n\nc") << QStringList{"a", "b", "", "c"};
    QTest::newRow("CR") << QByteArray("a\rb\r\rc") << QStringList{"a", "b", "", "c"};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n\r\nc") << QStringList{"a", "b", "", "c"};
    // Only CR followed by LF is one line end; the other way round leaves an empty paragraph
    // between the two.
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("mixed") << QByteArray("a\r\n\rb\nc") << QStringList{"a", "", "b", "c"};
    // A line end at the very end opens one more, empty paragraph, so "a" with CR LF has two.
    QTest::newRow("end at the end") << QByteArray("a\r\n") << QStringList{"a", ""};
    QTest::newRow("UTF-16 CR LF") << bytes({0xFF, 0xFE, 0x61, 0, 0x0D, 0, 0x0A, 0, 0x62, 0})
                                  << QStringList{"a", "b"};
    QTest::newRow("Shift_JIS CR only")
        << bytes({0x93, 0xFA, 0x0D, 0x96, 0x7B}) << QStringList{u(u"日"), u(u"本")};
    QTest::newRow("tab stays") << QByteArray("a\tb") << QStringList{"a\tb"};
    // The first D83D is followed by "A" and becomes U+FFFD; the second is followed by DE00, and
    // the pair is kept as one emoji.
    QTest::newRow("lone surrogate replaced")
        << bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE})
        << QStringList{u(u"\uFFFDA😀")};
}

void TestPlainTextReader::lineEnds()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, paragraphs);

    QTextDocument doc;
    QCOMPARE(PlainTextReader::read(data, doc, 932), PlainTextReader::Error::None);
    // toPlainText() also writes a line separator inside a block as a new line, so the block count
    // is needed to show that these are real paragraphs.
    QCOMPARE(doc.blockCount(), paragraphs.size());
    QCOMPARE(doc.toPlainText(), paragraphs.join(u'\n'));
}

// The bold old text would pass its format on to text inserted at its place; the markup without any
// tag shows that the new text took none of it.
void TestPlainTextReader::textIsRegular()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText("old", bold);

    QCOMPARE(PlainTextReader::read("one\ntwo", doc, 1252), PlainTextReader::Error::None);
    QCOMPARE(documentMarkup(doc), "one\ntwo");
}

void TestPlainTextReader::binary_data()
{
    QTest::addColumn<QByteArray>("data");

    // The size is given so that the two NULs at the end belong to the data.
    QTest::newRow("NUL byte") << QByteArray("PK\x03\x04\0\0", 6);
    // The NUL byte within 41 00 is just half of an "A"; what makes this binary is the character 00
    // 00 after it.
    QTest::newRow("UTF-16 NUL character") << bytes({0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00});
}

// A refusal must come before the document is touched, so the old text is still there afterwards.
void TestPlainTextReader::binary()
{
    QFETCH(QByteArray, data);

    QTextDocument doc;
    doc.setPlainText("kept");
    QCOMPARE(PlainTextReader::read(data, doc, 1252), PlainTextReader::Error::Binary);
    QCOMPARE(doc.toPlainText(), "kept");
}

void TestPlainTextReader::codePageForLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("codePage");

    QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << 932;
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << 1252;
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << 1252;
    QTest::newRow("C") << QLocale::c() << 1252;
    // The language alone does not settle the page: Chinese gives 936 for China and 950 for Taiwan,
    // and Serbian below gives 1250 in Latin script and 1251 in Cyrillic.
    QTest::newRow("Chinese, China") << QLocale(QLocale::Chinese, QLocale::China) << 936;
    QTest::newRow("Chinese, Taiwan") << QLocale(QLocale::Chinese, QLocale::Taiwan) << 950;
    QTest::newRow("Korean") << QLocale(QLocale::Korean, QLocale::SouthKorea) << 949;
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << 1251;
    QTest::newRow("Polish") << QLocale(QLocale::Polish, QLocale::Poland) << 1250;
    QTest::newRow("Serbian, Latin")
        << QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia) << 1250;
    QTest::newRow("Serbian, Cyrillic")
        << QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia) << 1251;
    QTest::newRow("Greek") << QLocale(QLocale::Greek, QLocale::Greece) << 1253;
    QTest::newRow("Turkish") << QLocale(QLocale::Turkish, QLocale::Turkey) << 1254;
    QTest::newRow("Hebrew") << QLocale(QLocale::Hebrew, QLocale::Israel) << 1255;
    QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt) << 1256;
    QTest::newRow("Lithuanian") << QLocale(QLocale::Lithuanian, QLocale::Lithuania) << 1257;
    QTest::newRow("Vietnamese") << QLocale(QLocale::Vietnamese, QLocale::Vietnam) << 1258;
    QTest::newRow("Thai") << QLocale(QLocale::Thai, QLocale::Thailand) << 874;
}

void TestPlainTextReader::codePageForLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(int, codePage);

    QCOMPARE(LegacyCodePage::forLocale(locale), codePage);
}

// Once stop is requested the reader ends, leaving the document as it was.
void TestPlainTextReader::stopRequested()
{
    QTextDocument doc;
    doc.setPlainText("kept");
    // The stop is requested before the call, so the outcome does not depend on timing. Stopped is
    // an error value of its own, which lets a caller tell it from Binary.
    std::stop_source stop;
    stop.request_stop();
    QCOMPARE(PlainTextReader::read("first line\nsecond line\n", doc, 1252, stop.get_token()),
             PlainTextReader::Error::Stopped);
    QCOMPARE(doc.toPlainText(), "kept");
}

// Makes main() and runs the private slots in the order they are declared; the moc output follows
// because the class is declared in this source.
QTEST_MAIN(TestPlainTextReader)
#include "test_plaintextreader.moc"
