/*
 * Checks how bytes in a numbered code page turn into UTF-16, which bytes start a double-byte
 * character, and how a byte order mark is recognised. Qt Test runs a slot once for each row its
 * _data partner adds, and the slot fetches the columns by name, so names and types must agree in
 * both. Rows hold raw bytes in a QByteArray; view() lends them to the decoder and text() turns its
 * UTF-16 into a QString for comparison. Rows share no decoder, as the slots make their own.
 */
#include "text/ByteOrderMark.h"
#include "text/CodePageDecoder.h"

#include <QTest>

#include <string>
#include <string_view>

namespace {

// Borrows the array's memory without copying, so the array must outlive the view. Taking the
// length from size() keeps zero bytes inside, which the UTF-16 rows have.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QString text(const std::u16string &units)
{
    return QStringView(units).toString();
}

} // namespace

class TestCodePageDecoder final : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void stopAtFirstUndefinedByte_data();
    void stopAtFirstUndefinedByte();
    void leadBytes_data();
    void leadBytes();
    void byteOrderMark_data();
    void byteOrderMark();
};

void TestCodePageDecoder::decode_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ASCII in a double-byte code page")
        << 932 << QByteArray("plain \\{}") << "plain \\{}";
    QTest::newRow("Shift_JIS") << 932 << QByteArray("\x93\xfa\x96\x7b A")
                               << QStringLiteral("日本 A");
    QTest::newRow("Windows-1252 high bytes")
        << 1252 << QByteArray("\x80\x93\xe9\x94") << QStringLiteral("€“é”");
    // Expects each byte as the code point of the same number, 0x81 as U+0081, and not as U+FFFD.
    QTest::newRow("Windows-1252 undefined bytes are C1 controls")
        << 1252 << QByteArray("\x81\x8d\x8f\x90\x9d")
        << QStringLiteral("\u0081\u008d\u008f\u0090\u009d");
    QTest::newRow("unknown code page as Windows-1252")
        << 4711 << QByteArray("\x80") << QStringLiteral("€");
    QTest::newRow("Cyrillic") << 1251 << QByteArray("\xcf\xf0\xe8") << QStringLiteral("При");
    QTest::newRow("UTF-8") << 65001 << QByteArray("\xe6\x97\xa5\xf0\x9f\x98\x80")
                           << QStringLiteral("日😀");
    // The length is given because the literal holds a zero byte, where QByteArray would otherwise
    // stop. Low byte first, 3D D8 00 DE is the surrogate pair D83D DE00, the emoji U+1F600.
    QTest::newRow("UTF-16 LE") << 1200 << QByteArray("\xe5\x65\x3d\xd8\x00\xde", 6)
                               << QStringLiteral("日😀");
    QTest::newRow("UTF-16 BE") << 1201 << QByteArray("\x65\xe5\x00\x41", 4)
                               << QStringLiteral("日A");
    // A mark is text to the decoder; only its callers look for one.
    QTest::newRow("UTF-16 starting with a mark")
        << 1200 << QByteArray("\xff\xfe\x41\x00", 4) << QStringLiteral("\uFEFFA");
    QTest::newRow("UTF-16 cut in a unit")
        << 1200 << QByteArray("\x41\x00\x42", 3) << QStringLiteral("A\uFFFD");
    QTest::newRow("undefined byte replaced, the next one decoded")
        << 65001 << QByteArray("\xff\xe6\x97\xa5") << QStringLiteral("\uFFFD日");
    QTest::newRow("each undefined byte replaced")
        << 65001 << QByteArray("a\x80\x80z") << QStringLiteral("a\uFFFD\uFFFDz");
    // 93 FA is a whole character; 96 is a lead byte whose trail byte is absent, which must become
    // one U+FFFD.
    QTest::newRow("character cut off at the end")
        << 932 << QByteArray("\x93\xfa\x96") << QStringLiteral("日\uFFFD");
    // Vietnamese keeps a letter back in case a combining mark follows; the end must let it out.
    QTest::newRow("Vietnamese letter kept back at the end") << 1258
                                                            << QByteArray("\xc0"
                                                                          "a")
                                                            << QStringLiteral("Àa");
    // EC is the combining acute accent here, and the expected text is the single composed letter
    // U+00E1.
    QTest::newRow("Vietnamese letter and combining mark")
        << 1258 << QByteArray("a\xec") << QStringLiteral("á");
    QTest::newRow("empty") << 932 << QByteArray() << QString();
}

void TestCodePageDecoder::decode()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);

    // One decoder serves both calls below, so state left from the first, such as a half-read
    // character, would show up in the second.
    CodePageDecoder decoder;
    QCOMPARE(text(decoder.decode(codePage, view(bytes))), expected);
    // Appending keeps what is there, also when the converter is already open.
    std::u16string out = u"»";
    decoder.decodeAppend(codePage, view(bytes), out);
    QCOMPARE(text(out), QStringLiteral("»") + expected);
}

void TestCodePageDecoder::stopAtFirstUndefinedByte_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("clean");

    QTest::newRow("valid UTF-8") << 65001 << QByteArray("\xe6\x97\xa5") << true;
    QTest::newRow("Shift_JIS is no UTF-8") << 65001 << QByteArray("A\x93\xfa") << false;
    // E6 asks for two more bytes and only one follows; input that ends inside a character must
    // count as an error too.
    QTest::newRow("UTF-8 cut off") << 65001 << QByteArray("A\xe6\x97") << false;
    QTest::newRow("surrogate in UTF-8") << 65001 << QByteArray("\xed\xa0\x80") << false;
    QTest::newRow("valid Shift_JIS") << 932 << QByteArray("\x93\xfa") << true;
}

void TestCodePageDecoder::stopAtFirstUndefinedByte()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, clean);

    std::u16string out;
    QCOMPARE(
        CodePageDecoder().decodeAppend(codePage, view(bytes), out, CodePageDecoder::OnError::Stop),
        clean);
    // Holds for valid rows too. In Stop mode a bad byte must give false without leaving U+FFFD in
    // the text; what was decoded before it is not checked.
    QVERIFY(out.find(u'\uFFFD') == std::u16string::npos);
}

void TestCodePageDecoder::leadBytes_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QList<int>>("leads");
    QTest::addColumn<QList<int>>("others");

    // The leads are the edges of the two ranges 81 to 9F and E0 to FC. The others lie just outside
    // them, as 80, A0, DF and FD do, plus ASCII 41.
    QTest::newRow("Shift_JIS") << 932 << QList<int>{0x81, 0x9f, 0xe0, 0xfc}
                               << QList<int>{0x41, 0x80, 0xa0, 0xdf, 0xfd};
    QTest::newRow("GBK") << 936 << QList<int>{0x81, 0xfe} << QList<int>{0x80, 0xff};
    QTest::newRow("Hangul") << 949 << QList<int>{0x81, 0xfe} << QList<int>{0x80, 0xff};
    QTest::newRow("Big5") << 950 << QList<int>{0x81, 0xfe} << QList<int>{0x80, 0xff};
    QTest::newRow("Johab") << 1361 << QList<int>{0x84, 0xd3, 0xd8, 0xde, 0xe0, 0xf9}
                           << QList<int>{0x83, 0xd4, 0xd7, 0xdf, 0xfa};
    QTest::newRow("single-byte") << 1252 << QList<int>{} << QList<int>{0x81, 0x93, 0xe0};
    QTest::newRow("UTF-8") << 65001 << QList<int>{} << QList<int>{0xc3, 0xe6};
}

void TestCodePageDecoder::leadBytes()
{
    QFETCH(int, codePage);
    QFETCH(QList<int>, leads);
    QFETCH(QList<int>, others);

    // An empty leads list doubles as the statement that the code page is not double-byte. That
    // covers UTF-8 as well, though its characters can take several bytes.
    QCOMPARE(CodePageDecoder::isDoubleByte(codePage), !leads.isEmpty());
    for (const int byte : leads)
        QVERIFY2(CodePageDecoder::isLeadByte(codePage, static_cast<unsigned char>(byte)),
                 qPrintable(QString::number(byte, 16)));
    for (const int byte : others)
        QVERIFY2(!CodePageDecoder::isLeadByte(codePage, static_cast<unsigned char>(byte)),
                 qPrintable(QString::number(byte, 16)));
}

void TestCodePageDecoder::byteOrderMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<int>("length");

    QTest::newRow("UTF-8") << QByteArray("\xef\xbb\xbf<") << 65001 << 3;
    QTest::newRow("UTF-16 LE") << QByteArray("\xff\xfe<\0", 4) << 1200 << 2;
    QTest::newRow("UTF-16 BE") << QByteArray("\xfe\xff\0<", 4) << 1201 << 2;
    QTest::newRow("UTF-16 LE mark alone") << QByteArray("\xff\xfe") << 1200 << 2;
    // Code page 0 with length 0 stands for no mark; EF BB lacks the third byte BF.
    QTest::newRow("UTF-8 mark cut short") << QByteArray("\xef\xbb") << 0 << 0;
    QTest::newRow("one byte") << QByteArray("\xff") << 0 << 0;
    QTest::newRow("mark later in the text") << QByteArray("a\xef\xbb\xbf") << 0 << 0;
    QTest::newRow("empty") << QByteArray() << 0 << 0;
}

void TestCodePageDecoder::byteOrderMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codePage);
    QFETCH(int, length);

    const ByteOrderMark mark = ByteOrderMark::of(view(bytes));
    QCOMPARE(mark.codePage, codePage);
    QCOMPARE(mark.length, static_cast<std::size_t>(length));
}

QTEST_GUILESS_MAIN(TestCodePageDecoder)
#include "test_codepagedecoder.moc"
