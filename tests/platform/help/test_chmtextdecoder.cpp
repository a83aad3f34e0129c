/*
 * Checks which charset ChmTextDecoder settles on for a help page and for a plain text. Each data
 * row gives the bytes and the charset of the language, which goes to the constructor; the test
 * function then runs once per row. Every row holds the same word in some encoding, so one expected
 * string serves them all and a wrong choice of charset shows as a missing word.
 */
#include "platform/help/ChmTextDecoder.h"

#include <QTest>

namespace {

// 日本語 in Shift_JIS and in UTF-8.
const QByteArray ShiftJis("\x93\xfa\x96\x7b\x8c\xea");
const QByteArray Utf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
const QString Expected = QStringLiteral("日本語");

// The body ends right before the closing tag, which decodePage() relies on when it looks for the
// word.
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
};

void TestChmTextDecoder::decodePage_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("languageCharset");

    const QByteArray httpEquiv(
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">");
    QTest::newRow("declared by http-equiv") << page(httpEquiv, ShiftJis) << QByteArray();
    QTest::newRow("declared by meta charset, in capitals and quotes")
        << page("<META CHARSET = 'SHIFT_JIS'>", ShiftJis) << QByteArray();
    QTest::newRow("declared charset wins over the language")
        << page("<meta charset=\"utf-8\">", Utf8) << QByteArray("Shift_JIS");
    QTest::newRow("language when nothing is declared")
        << page({}, ShiftJis) << QByteArray("Shift_JIS");
    QTest::newRow("UTF-8 when neither") << page({}, Utf8) << QByteArray();
    QTest::newRow("unknown declared charset falls back to the language")
        << page("<meta charset=\"x-no-such-charset\">", ShiftJis) << QByteArray("Shift_JIS");
    // With no language given the result must be UTF-8; taking the charset from the body would
    // garble the word.
    QTest::newRow("charset in the text is no declaration")
        << page({}, "charset=Shift_JIS " + Utf8) << QByteArray();
    // Declaration and language both say Shift_JIS here, so only the mark can lead to UTF-8.
    QTest::newRow("byte-order mark wins over the declaration")
        << "\xef\xbb\xbf" + page(httpEquiv, Utf8) << QByteArray("Shift_JIS");
    // The tag could not be read byte by byte if the page were UTF-16. The language is Shift_JIS to
    // show that UTF-8 is chosen, not the fallback.
    QTest::newRow("declared UTF-16 in an ASCII page means UTF-8")
        << page("<meta charset=\"utf-16\">", Utf8) << QByteArray("Shift_JIS");
    // Stopping at the first meta tag would leave UTF-8, as there is no language to fall back on.
    QTest::newRow("second meta tag carries the charset")
        << page("<meta name=\"generator\" content=\"x\"><meta charset=\"Shift_JIS\">", ShiftJis)
        << QByteArray();
}

void TestChmTextDecoder::decodePage()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, languageCharset);

    const QString text = ChmTextDecoder(languageCharset).decodePage(html);
    // The tag after the word shows that its last character took no byte of the markup.
    QVERIFY2(text.contains(Expected + QStringLiteral("</p>")), qPrintable(text));
}

void TestChmTextDecoder::decodeText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("languageCharset");

    QTest::newRow("by the language") << ShiftJis << QByteArray("Shift_JIS");
    QTest::newRow("UTF-8 without a language") << Utf8 << QByteArray();
    // The low byte comes first: e5 65 is U+65E5, the first character.
    QTest::newRow("UTF-16 LE mark wins over the language")
        << QByteArray("\xff\xfe\xe5\x65\x2c\x67\x9e\x8a", 8) << QByteArray("Shift_JIS");
    QTest::newRow("UTF-16 BE mark")
        << QByteArray("\xfe\xff\x65\xe5\x67\x2c\x8a\x9e", 8) << QByteArray();
    QTest::newRow("language named in another case and spelling")
        << ShiftJis << QByteArray("windows-31J");
    QTest::newRow("Big5 by the language")
        << QByteArray("\xa4\xe9\xa5\xbb\xbb\x79") << QByteArray("Big5");
    QTest::newRow("UTF-8 when the language's code page is unknown to the system")
        << Utf8 << QByteArray("x-no-such-charset");
    // A title is no page: a charset named inside it declares nothing.
    QTest::newRow("meta tag in a title is ignored")
        << "<meta charset=\"utf-8\">" + ShiftJis << QByteArray("Shift_JIS");
}

void TestChmTextDecoder::decodeText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, languageCharset);

    // Only the end is compared, because the title row keeps its meta tag in front of the word.
    QVERIFY(ChmTextDecoder(languageCharset).decodeText(text).endsWith(Expected));
}

QTEST_GUILESS_MAIN(TestChmTextDecoder)
#include "test_chmtextdecoder.moc"
