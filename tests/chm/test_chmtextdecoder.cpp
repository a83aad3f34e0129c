/*
 * Checks which encoding is chosen when the bytes of a help page or a short text become a string.
 * The same Japanese word is supplied in several encodings, and a row passes only if it comes out
 * as Expected. Taken together the page rows fix the order of the sources: byte-order mark,
 * declared charset, the file's language, then UTF-8. decodeText() follows the same order but reads
 * no declaration.
 */
#include "chm/ChmCharset.h"
#include "chm/ChmTextDecoder.h"

#include <QTest>

namespace {

// 日本語 in Shift_JIS and in UTF-8.
const QByteArray ShiftJis("\x93\xfa\x96\x7b\x8c\xea");
const QByteArray Utf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
const QString Expected = QStringLiteral("日本語");

constexpr quint32 Japanese = 0x0411;
// Leads to UTF-8 when nothing else decides, so a Shift_JIS row with this language can pass only
// through its declaration.
constexpr quint32 English = 0x0409;
constexpr quint32 ChineseTaiwan = 0x0404;

ChmTextDecoder decoderFor(quint32 language)
{
    return ChmTextDecoder(ChmCharset::codePageForLanguage(language));
}

// Puts the declaration in the head and the sample right before "</p>", which decodePage() relies
// on.
QByteArray page(const QByteArray &head, const QByteArray &body)
{
    return "<html><head>" + head + "</head><body><p>" + body + "</p></body></html>";
}

} // namespace

class TestChmTextDecoder final : public QObject
{
    Q_OBJECT

private slots:
    void decodePage_data();
    void decodePage();
    void decodeText_data();
    void decodeText();
    void secondMarkIsText();
};

void TestChmTextDecoder::decodePage_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<quint32>("language");

    const QByteArray httpEquiv(
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">");
    QTest::newRow("declared by http-equiv") << page(httpEquiv, ShiftJis) << English;
    QTest::newRow("declared by meta charset, in capitals and quotes")
        << page("<META CHARSET = 'SHIFT_JIS'>", ShiftJis) << English;
    QTest::newRow("declared charset wins over the language")
        << page("<meta charset=\"utf-8\">", Utf8) << Japanese;
    QTest::newRow("language when nothing is declared") << page({}, ShiftJis) << Japanese;
    QTest::newRow("UTF-8 when neither declares one") << page({}, Utf8) << English;
    QTest::newRow("unknown declared charset falls back to the language")
        << page("<meta charset=\"x-no-such-charset\">", ShiftJis) << Japanese;
    // Obeying the words in the body would read the UTF-8 bytes as Shift_JIS and garble the sample.
    QTest::newRow("charset in the text is no declaration")
        << page({}, "charset=Shift_JIS " + Utf8) << English;
    // The declaration and the language both point to Shift_JIS here, so only the mark can lead to
    // UTF-8.
    QTest::newRow("byte-order mark wins over the declaration")
        << "\xef\xbb\xbf" + page(httpEquiv, Utf8) << Japanese;
    // A declaration that can be read as single bytes shows that the page is not really in UTF-16.
    QTest::newRow("declared UTF-16 in an ASCII page means UTF-8")
        << page("<meta charset=\"utf-16\">", Utf8) << Japanese;
    QTest::newRow("second meta tag carries the charset")
        << page("<meta name=\"generator\" content=\"x\"><meta charset=\"Shift_JIS\">", ShiftJis)
        << English;
}

void TestChmTextDecoder::decodePage()
{
    QFETCH(QByteArray, html);
    QFETCH(quint32, language);

    const QString text = decoderFor(language).decodePage(html);
    // The end tag is part of the search, so a last character that swallowed the "<" after it is
    // noticed.
    QVERIFY2(text.contains(Expected + QStringLiteral("</p>")), qPrintable(text));
}

void TestChmTextDecoder::decodeText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint32>("language");

    QTest::newRow("by the language") << ShiftJis << Japanese;
    QTest::newRow("UTF-8 for a language without a code page of its own") << Utf8 << English;
    // Two bytes per character, the lower first: E5 65 is U+65E5. The next row holds the same
    // characters with the bytes swapped.
    QTest::newRow("UTF-16 LE mark wins over the language")
        << QByteArray("\xff\xfe\xe5\x65\x2c\x67\x9e\x8a", 8) << Japanese;
    QTest::newRow("UTF-16 BE mark") << QByteArray("\xfe\xff\x65\xe5\x67\x2c\x8a\x9e", 8) << English;
    QTest::newRow("Big5 by the language")
        << QByteArray("\xa4\xe9\xa5\xbb\xbb\x79") << ChineseTaiwan;
    // A title is no page: a charset named inside it declares nothing.
    QTest::newRow("meta tag in a title is ignored")
        << "<meta charset=\"utf-8\">" + ShiftJis << Japanese;
}

void TestChmTextDecoder::decodeText()
{
    QFETCH(QByteArray, text);
    QFETCH(quint32, language);

    // Only the end is compared, because one row has a meta tag in front of the sample that stays
    // in the text.
    QVERIFY(decoderFor(language).decodeText(text).endsWith(Expected));
}

void TestChmTextDecoder::secondMarkIsText()
{
    const ChmTextDecoder decoder;
    // The literal is split before the A because a hex escape takes in all the hex digits that
    // follow, and A is one.
    QCOMPARE(decoder.decodeText("\xef\xbb\xbf\xef\xbb\xbf"
                                "A"),
             QStringLiteral("\uFEFFA"));
    // The length is given so that the NUL, the upper byte of "<", is counted: two marks and one
    // character make 6 bytes.
    QCOMPARE(decoder.decodePage(QByteArray("\xff\xfe\xff\xfe<\0", 6)), QStringLiteral("\uFEFF<"));
}

QTEST_GUILESS_MAIN(TestChmTextDecoder)
#include "test_chmtextdecoder.moc"
