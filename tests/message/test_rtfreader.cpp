#include "DocumentMarkup.h"
#include "message/RtfReader.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(FIXTURE_DIR "/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// A document whose body is the given RTF text.
QByteArray rtf(const QByteArray &body)
{
    return "{\\rtf1\\ansi " + body + '}';
}

QString u(const char16_t *text)
{
    return QStringView(text).toString();
}

} // namespace

class TestRtfReader final : public QObject
{
    Q_OBJECT

private slots:
    void fixtures_data();
    void fixtures();
    void fontsAndColours();
    void characterStyles_data();
    void characterStyles();
    void paragraphs_data();
    void paragraphs();
    void paragraphFormats();
    void unicode_data();
    void unicode();
    void codePages_data();
    void codePages();
    void destinations_data();
    void destinations();
    void binaryData_data();
    void binaryData();
    void notRtf_data();
    void notRtf();
    void groupDepth();
    void damagedInput_data();
    void damagedInput();
    void hugeParameters();
    void replacesContent();
};

void TestRtfReader::fixtures_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("markup");

    QTest::newRow("WordPad, Japanese")
        << fixture("wordpad_ja.rtf") << u(u"今日は<B>晴れ</>です。\n赤い青いABC表表\n");
    QTest::newRow("Word, Unicode with fallbacks")
        << fixture("word_unicode.rtf") << u(u"Tea 日語 한 😀 “€”<U>link</>\n\n");
    QTest::newRow("office suite, associated bold and italic")
        << fixture("office_ab.rtf") << u(u"Plain <B>太字</><I>斜体</>普通Latin\n");
    QTest::newRow("escapes, nested groups, unknown words, binary")
        << fixture("escapes_groups.rtf")
        << u(u"a\\b{c}d\u00A0e\u00ADf\u2011g\th\u2028i<B>j</><BI>k</><BIU>l</><BIUS>m</><B>n</>"
             u"opqrshownstuv\ncentred\nleft");
}

void TestRtfReader::fixtures()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, markup);

    QTextDocument doc;
    QCOMPARE(RtfReader::read(data, doc), RtfReader::Error::None);
    QCOMPARE(documentMarkup(doc), markup);
}

void TestRtfReader::fontsAndColours()
{
    QTextDocument wordpad;
    QCOMPARE(RtfReader::read(fixture("wordpad_ja.rtf"), wordpad), RtfReader::Error::None);
    // The font name is written in the font's own code page.
    QCOMPARE(formatOf(wordpad, u(u"今日")).fontFamilies().toStringList(),
             QStringList{u(u"ＭＳ Ｐゴシック")});
    QCOMPARE(formatOf(wordpad, u(u"今日")).fontPointSize(), 11.0);
    QVERIFY(!formatOf(wordpad, u(u"今日")).hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(formatOf(wordpad, u(u"赤")).foreground().color(), QColor(255, 0, 0));
    QCOMPARE(formatOf(wordpad, u(u"青")).foreground().color(), QColor(0, 0, 255));
    QVERIFY(!formatOf(wordpad, u(u"ABC")).hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(formatOf(wordpad, u(u"ABC")).fontFamilies().toStringList(), QStringList{"Calibri"});

    QTextDocument word;
    QCOMPARE(RtfReader::read(fixture("word_unicode.rtf"), word), RtfReader::Error::None);
    QCOMPARE(formatOf(word, "Tea").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    QCOMPARE(formatOf(word, "Tea").fontPointSize(), 12.0);
    QCOMPARE(formatOf(word, u(u"日")).fontFamilies().toStringList(), QStringList{"MS Mincho"});
    QCOMPARE(formatOf(word, "link").foreground().color(), QColor(5, 99, 193));

    QTextDocument office;
    QCOMPARE(RtfReader::read(fixture("office_ab.rtf"), office), RtfReader::Error::None);
    // \af names the font of double-byte runs.
    QCOMPARE(formatOf(office, u(u"太字")).fontFamilies().toStringList(),
             QStringList{"Noto Sans CJK JP"});
    QCOMPARE(formatOf(office, "Latin").fontFamilies().toStringList(), QStringList{"IPAGothic"});
}

void TestRtfReader::characterStyles_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("markup");

    QTest::newRow("b and b0") << QByteArray("\\b a\\b0 b\\b1 c") << "<B>a</>b<B>c</>";
    QTest::newRow("i and i0") << QByteArray("\\i a\\i0 b") << "<I>a</>b";
    QTest::newRow("ul and ulnone") << QByteArray("\\ul a\\ulnone b") << "<U>a</>b";
    QTest::newRow("ul0") << QByteArray("\\ul a\\ul0 b") << "<U>a</>b";
    QTest::newRow("other underlines") << QByteArray("\\uldb a\\ulwave b\\ulnone c") << "<U>ab</>c";
    QTest::newRow("strike and strike0") << QByteArray("\\strike a\\strike0 b") << "<S>a</>b";
    QTest::newRow("plain switches all off")
        << QByteArray("\\b\\i\\ul\\strike a\\plain b") << "<BIUS>a</>b";
    QTest::newRow("a group's end restores") << QByteArray("{\\b\\i a}b") << "<BI>a</>b";
    QTest::newRow("ab in a double-byte run") << QByteArray("{\\dbch\\ab a}b") << "<B>a</>b";
    QTest::newRow("ai in a double-byte run") << QByteArray("{\\dbch\\ai a}b") << "<I>a</>b";
    QTest::newRow("ab in a right-to-left run") << QByteArray("{\\rtlch\\ab a}b") << "<B>a</>b";
    QTest::newRow("ab leaves single-byte runs alone")
        << QByteArray("{\\rtlch\\ab\\ltrch a}{\\loch\\ab b}") << "ab";
    QTest::newRow("ab0 unbolds a double-byte run")
        << QByteArray("\\b{\\dbch\\ab0 a}b") << "a<B>b</>";
    QTest::newRow("b reaches a double-byte run without ab")
        << QByteArray("{\\b\\dbch a}b") << "<B>a</>b";
    QTest::newRow("plain forgets ab") << QByteArray("\\dbch\\ab a\\plain\\dbch b") << "<B>a</>b";
}

void TestRtfReader::characterStyles()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, markup);

    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf(body), doc), RtfReader::Error::None);
    QCOMPARE(documentMarkup(doc), markup);
}

void TestRtfReader::paragraphs_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("paragraphs");

    QTest::newRow("par") << QByteArray("a\\par b\\par") << QStringList{"a", "b", ""};
    QTest::newRow("line breaks inside the paragraph")
        << QByteArray("a\\line b") << QStringList{u(u"a\u2028b")};
    QTest::newRow("pard is no break") << QByteArray("a\\pard b") << QStringList{"ab"};
    QTest::newRow("backslash and line end")
        << QByteArray("a\\\r\nb\\\nc") << QStringList{"a", "b", "c"};
    QTest::newRow("line ends in the file are no text")
        << QByteArray("a\r\nb\rc\n") << QStringList{"abc"};
    QTest::newRow("page, section and table row end paragraphs")
        << QByteArray("a\\page b\\sect c\\cell d\\cell\\row e")
        << QStringList{"a", "b", "c\td\t", "e"};
}

void TestRtfReader::paragraphs()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, paragraphs);

    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf(body), doc), RtfReader::Error::None);
    QStringList blocks;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        blocks << block.text();
    QCOMPARE(blocks, paragraphs);
}

void TestRtfReader::paragraphFormats()
{
    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf("\\qc centre\\par\\qr right\\par\\pard\\qj\\li1440\\ri720\\fi-360"
                                 "\\sb300\\sa150 indented\\par\\pard plain"),
                             doc),
             RtfReader::Error::None);
    QCOMPARE(blockFormatOf(doc, "centre").alignment(), Qt::AlignHCenter);
    QCOMPARE(blockFormatOf(doc, "right").alignment(), Qt::AlignRight);
    const QTextBlockFormat indented = blockFormatOf(doc, "indented");
    QCOMPARE(indented.alignment(), Qt::AlignJustify);
    QCOMPARE(indented.leftMargin(), 96.0);
    QCOMPARE(indented.rightMargin(), 48.0);
    QCOMPARE(indented.textIndent(), -24.0);
    QCOMPARE(indented.topMargin(), 20.0);
    QCOMPARE(indented.bottomMargin(), 10.0);
    const QTextBlockFormat plain = blockFormatOf(doc, "plain");
    QCOMPARE(plain.alignment(), Qt::AlignLeft);
    QCOMPARE(plain.leftMargin(), 0.0);
}

void TestRtfReader::unicode_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("one fallback character by default") << QByteArray("\\u26085?x") << u(u"日x");
    QTest::newRow("negative value") << QByteArray("\\u-10916?") << u(u"한");
    QTest::newRow("surrogate pair") << QByteArray("\\u-10179?\\u-8704?") << u(u"😀");
    QTest::newRow("uc2 skips two hex escapes")
        << QByteArray("\\uc2\\u26085\\'93\\'fa x") << u(u"日 x");
    QTest::newRow("uc0 skips nothing") << QByteArray("\\uc0\\u26085 x") << u(u"日x");
    QTest::newRow("uc belongs to its group")
        << QByteArray("{\\uc2\\u26085\\'93\\'fa}\\u26412?") << u(u"日本");
    QTest::newRow("skipping stops at a group") << QByteArray("\\uc3\\u26085{a}b") << u(u"日ab");
    QTest::newRow("skipping stops at a group's end")
        << QByteArray("{\\uc3\\u26085 a}b") << u(u"日b");
    QTest::newRow("a control word is one fallback character")
        << QByteArray("\\u8220\\ldblquote x") << u(u"“x");
    QTest::newRow("an escape is one fallback character") << QByteArray("\\u26085\\{x") << u(u"日x");
    QTest::newRow("line ends do not count") << QByteArray("\\u26085\r\n?x") << u(u"日x");
    QTest::newRow("huge uc stops at the group's end")
        << QByteArray("{\\uc99999999999\\u26085 abc}d") << u(u"日d");
    QTest::newRow("code point above 16 bits") << QByteArray("\\u128512?") << u(u"😀");
    QTest::newRow("lone high surrogate") << QByteArray("\\u-10179?a") << u(u"\uFFFDa");
    QTest::newRow("lone low surrogate") << QByteArray("a\\u-8704?") << u(u"a\uFFFD");
    QTest::newRow("out of range") << QByteArray("\\u1114112?\\u-70000?") << u(u"\uFFFD\uFFFD");
    QTest::newRow("frame marks are not passed on")
        << QByteArray("\\u64976?\\u65532?") << u(u"\uFFFD\uFFFD");
}

void TestRtfReader::unicode()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);

    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf(body), doc), RtfReader::Error::None);
    QCOMPARE(doc.toPlainText(), text);
}

void TestRtfReader::codePages_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");

    auto font = [](const char *header, const char *text) {
        return QByteArray("{\\rtf1") + header + "{\\fonttbl{\\f0\\fnil" + "}{\\f1 X;}}" + text
               + "}";
    };
    auto charset = [](int value, const char *text) {
        return "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset" + QByteArray::number(value) + " X;}}\\f0 "
               + text + "}";
    };
    QTest::newRow("Shift_JIS pairs") << charset(128, "\\'93\\'fa\\'96\\'7b") << u(u"日本");
    QTest::newRow("Shift_JIS trail byte written as an escape")
        << charset(128, "\\'95\\\\\\'83\\{\\'83\\}") << u(u"表ボマ");
    QTest::newRow("Shift_JIS half-width katakana") << charset(128, "\\'b1") << u(u"ｱ");
    QTest::newRow("raw 8-bit bytes") << charset(128, "\x83\x65\x83\x58\x83\x67") << u(u"テスト");
    QTest::newRow("lone lead byte") << charset(128, "\\'93\\par x") << u(u"\uFFFD\nx");
    QTest::newRow("undefined byte") << charset(128, "\\'a0x") << u(u"\uFFFDx");
    QTest::newRow("charset 0 is Windows-1252") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset0 X;}}\\f0 \\'e9\\'80\\'81}")
                                               << u(u"é€\u0081");
    QTest::newRow("GBK") << charset(134, "\\'c4\\'e3") << u(u"你");
    QTest::newRow("Korean") << charset(129, "\\'b0\\'a1") << u(u"가");
    QTest::newRow("Big5") << charset(136, "\\'a4\\'a4") << u(u"中");
    QTest::newRow("Greek") << charset(161, "\\'e1") << u(u"α");
    QTest::newRow("Turkish") << charset(162, "\\'fd") << u(u"ı");
    QTest::newRow("Hebrew") << charset(177, "\\'e0") << u(u"א");
    QTest::newRow("Arabic") << charset(178, "\\'c7") << u(u"ا");
    QTest::newRow("Baltic") << charset(186, "\\'e0") << u(u"ą");
    QTest::newRow("Cyrillic") << charset(204, "\\'c0") << u(u"А");
    QTest::newRow("Eastern European") << charset(238, "\\'a3") << u(u"Ł");
    QTest::newRow("font without charset: the document's code page")
        << font("\\ansi\\ansicpg932", "\\f1\\'93\\'fa") << u(u"日");
    QTest::newRow("default charset: the document's code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 X;}}\\f0\\'c0}")
        << u(u"А");
    QTest::newRow("no font table")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa}") << u(u"日");
    QTest::newRow("unknown font number") << font("\\ansi\\ansicpg1251", "\\f7\\'c0") << u(u"А");
    QTest::newRow("cpg beats charset")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset0\\cpg1251 X;}}\\f0\\'c0}") << u(u"А");
    QTest::newRow("deff names the font of unmarked text")
        << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset128 B;}}"
                      "\\'93\\'fa\\f0\\'e9}")
        << u(u"日é");
    QTest::newRow("font change between runs")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset128 B;}}"
                      "\\f1\\'93\\'fa\\f0\\'93\\'fa}")
        << u(u"日“ú");
    QTest::newRow("unknown code page reads as Windows-1252")
        << QByteArray("{\\rtf1\\ansi\\ansicpg4242 \\'e9}") << u(u"é");
}

void TestRtfReader::codePages()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);

    QTextDocument doc;
    QCOMPARE(RtfReader::read(data, doc), RtfReader::Error::None);
    QCOMPARE(doc.toPlainText(), text);
}

void TestRtfReader::destinations_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    const char *skipped[] = {"fonttbl",
                             "colortbl",
                             "stylesheet",
                             "info",
                             "pict",
                             "object",
                             "header",
                             "headerl",
                             "headerr",
                             "headerf",
                             "footer",
                             "footerl",
                             "footerr",
                             "footerf",
                             "footnote",
                             "fldinst",
                             "listtable",
                             "shppict",
                             "nonshppict"};
    for (const char *word : skipped) {
        QTest::addRow("%s", word) << "a{\\" + QByteArray(word) + " hidden {\\b nested}\\par}b"
                                  << "ab";
    }
    QTest::newRow("unknown, marked with \\*") << QByteArray("a{\\*\\madeup hidden}b") << "ab";
    QTest::newRow("\\* in the middle of a group") << QByteArray("a{b\\*\\madeup c}d") << "abd";
    QTest::newRow("unknown, unmarked, is text") << QByteArray("a{\\madeup shown}b") << "ashownb";
    QTest::newRow("field shows its result")
        << QByteArray("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt {\\ul link}}}") << "link";
    QTest::newRow("field without \\*")
        << QByteArray("{\\field{\\fldinst PAGE}{\\fldrslt 1}}") << "1";
    QTest::newRow("bullet text") << QByteArray("{\\pntext\\'b7\\tab}item") << u(u"·\titem");
}

void TestRtfReader::destinations()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);

    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf(body), doc), RtfReader::Error::None);
    QCOMPARE(doc.toPlainText(), text);
}

void TestRtfReader::binaryData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");

    QTest::newRow("braces and backslashes in the data") << rtf("a\\bin4 {}\\}b") << "ab";
    QTest::newRow("inside a skipped destination") << rtf("a{\\*\\blipdata\\bin3 }}}}b") << "ab";
    QTest::newRow("within a Unicode fallback") << rtf("\\u26085\\bin2 }{b") << u(u"日b");
    QTest::newRow("length past the end") << rtf("a\\bin999999999999 b") << "a";
    QTest::newRow("negative length") << rtf("a\\bin-5 b") << "ab";
    QTest::newRow("no length") << rtf("a\\bin b") << "ab";
}

void TestRtfReader::binaryData()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);

    QTextDocument doc;
    QCOMPARE(RtfReader::read(data, doc), RtfReader::Error::None);
    QCOMPARE(doc.toPlainText(), text);
}

void TestRtfReader::notRtf_data()
{
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("Hello\r\n");
    QTest::newRow("cut short") << QByteArray("{\\rt");
    QTest::newRow("leading space") << QByteArray(" {\\rtf1 a}");
    QTest::newRow("UTF-8 mark first") << QByteArray("\xEF\xBB\xBF{\\rtf1 a}");
    QTest::newRow("upper case") << QByteArray("{\\RTF1 a}");
    QTest::newRow("UTF-16") << QByteArray("{\0\\\0r\0t\0f\0", 10);
}

void TestRtfReader::notRtf()
{
    QFETCH(QByteArray, data);

    QTextDocument doc;
    doc.setPlainText("kept");
    QCOMPARE(RtfReader::read(data, doc), RtfReader::Error::NotRtf);
    QCOMPARE(doc.toPlainText(), "kept");
}

void TestRtfReader::groupDepth()
{
    auto nested = [](int depth, const QByteArray &inner) {
        // The document group is the first level.
        return "{\\rtf1 " + QByteArray(depth - 1, '{') + inner + QByteArray(depth, '}');
    };
    QTextDocument doc;
    QCOMPARE(RtfReader::read(nested(RtfReader::maxGroupDepth, "\\b deep"), doc),
             RtfReader::Error::None);
    QCOMPARE(documentMarkup(doc), "<B>deep</>");
    QCOMPARE(RtfReader::read(nested(RtfReader::maxGroupDepth + 1, "deep"), doc),
             RtfReader::Error::TooDeep);

    // Nothing in a skipped destination is kept, so its nesting costs nothing.
    const QByteArray skipped
        = "{\\rtf1 a{\\*\\madeup " + QByteArray(100000, '{') + QByteArray(100000, '}') + "}b}";
    QCOMPARE(RtfReader::read(skipped, doc), RtfReader::Error::None);
    QCOMPARE(doc.toPlainText(), "ab");
}

void TestRtfReader::damagedInput_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");

    QTest::newRow("groups left open") << QByteArray("{\\rtf1 a{\\b b{\\i c") << "abc";
    QTest::newRow("text after the document") << QByteArray("{\\rtf1 a}b}{c") << "a";
    QTest::newRow("no document text") << QByteArray("{\\rtf1}") << "";
    QTest::newRow("signature only") << QByteArray("{\\rtf") << "";
    QTest::newRow("backslash at the end") << QByteArray("{\\rtf1 a\\") << "a";
    QTest::newRow("hex escape at the end") << QByteArray("{\\rtf1 a\\'") << "a";
    QTest::newRow("one hex digit") << QByteArray("{\\rtf1 a\\'4}") << "a";
    QTest::newRow("bad hex digits") << QByteArray("{\\rtf1 a\\'zz}") << "azz";
    const char controls[] = "{\\rtf1 a\0b\x01\x7f"
                            "c\td}";
    QTest::newRow("control bytes") << QByteArray(controls, sizeof controls - 1) << "abc\td";
    QTest::newRow("very long control word")
        << QByteArray("{\\rtf1 a\\" + QByteArray(1000, 'b') + "12 c}") << "ac";
    QTest::newRow("very long parameter")
        << QByteArray("{\\rtf1 \\u" + QByteArray(1000, '9') + " a}") << u(u"\uFFFD");
    QTest::newRow("minus without digits") << QByteArray("{\\rtf1 \\b- a}") << "- a";
}

void TestRtfReader::damagedInput()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);

    QTextDocument doc;
    QCOMPARE(RtfReader::read(data, doc), RtfReader::Error::None);
    QCOMPARE(doc.toPlainText(), text);
}

void TestRtfReader::hugeParameters()
{
    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf("{\\fonttbl{\\f99999999999999 X;}}{\\colortbl;\\red999999\\green-5"
                                 "\\blue300;}\\f99999999999999\\fs99999999999999\\cf1"
                                 "\\li99999999999 a\\cf-1 b"),
                             doc),
             RtfReader::Error::None);
    QCOMPARE(doc.toPlainText(), "ab");
    const QTextCharFormat format = formatOf(doc, "a");
    QCOMPARE(format.fontFamilies().toStringList(), QStringList{"X"});
    QCOMPARE(format.fontPointSize(), 1638.0);
    QCOMPARE(format.foreground().color(), QColor(255, 0, 255));
    QVERIFY(!formatOf(doc, "b").hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(blockFormatOf(doc, "a").leftMargin(), 2112.0);
}

void TestRtfReader::replacesContent()
{
    QTextDocument doc;
    QTextCursor(&doc).insertText("old text\nold paragraph");
    QVERIFY(doc.isUndoAvailable());
    QCOMPARE(RtfReader::read(rtf("new"), doc), RtfReader::Error::None);
    QCOMPARE(doc.toPlainText(), "new");
    QCOMPARE(doc.blockCount(), 1);
    QVERIFY(doc.isUndoRedoEnabled());
    QVERIFY(!doc.isUndoAvailable());
}

QTEST_MAIN(TestRtfReader)
#include "test_rtfreader.moc"
