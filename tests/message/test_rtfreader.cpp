/*
 * Feeds RTF bytes to RtfReader::read() and compares the QTextDocument it fills with the expected
 * result: plain text, marked-up runs, table structure, pictures or formats. Data-driven tests come
 * in pairs: a function ending in _data names columns and adds rows, then Qt Test runs the test of
 * the same name once per row and QFETCH takes the values by column name. Rows that give a bare
 * body pass it through rtf(), which wraps it in a minimal document; rows about headers, fonts or
 * damage spell out the complete bytes. Tests share no fields and build their own documents, so
 * they can run alone or in another order. Limits come from the constants of RtfReader and
 * DocumentBuilder, so the edge cases move with them.
 */
#include "message/DocumentBuilder.h"
#include "message/PictureHandler.h"
#include "message/RtfReader.h"
#include "tests/message/DocumentMarkup.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextImageFormat>
#include <QTextObjectInterface>

#include <stop_token>

namespace {

// Gives the bytes of a file in FIXTURE_DIR, which has to be a string literal macro because it is
// joined to "/" at compile time. A missing file aborts the run through qFatal, so it can't pass
// for an empty document.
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
    // The space after \ansi ends that control word and is swallowed. Without it a body such as
    // "a\par" would turn the word into \ansia and lose its first letter.
    return "{\\rtf1\\ansi " + body + '}';
}

// Turns a UTF-16 literal into a QString for the non-ASCII expectations. The length is found by the
// terminating zero, so a literal with an embedded zero would be cut there.
QString u(const char16_t *text)
{
    return QStringView(text).toString();
}

// An image of the size in the format: red, with a blue quarter at the top left.
QByteArray
encodedImage(QSize size, const char *format, QImage::Format pixels = QImage::Format_RGB32)
{
    QImage image(size, pixels);
    image.fill(Qt::red);
    // The painter is a temporary, so it has finished with the image before save() runs. For a size
    // of 8 by 4 the blue part is 4 by 2, which lets pictures() tell one corner from the opposite
    // one.
    QPainter(&image).fillRect(QRect(QPoint(), size / 2), Qt::blue);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

// A picture as Word writes it: the PNG or JPEG in \shppict, a metafile twin for old readers in
// \nonshppict.
QByteArray wordPicture(const char *blip, const QByteArray &data, const QByteArray &sizes)
{
    // blip is the format word without its backslash, and sizes is put into both copies so that
    // they differ in format alone. The hex digits of \blipuid sit in a group of their own inside
    // \pict; a reader that took them for picture data would spoil the image.
    return "{\\*\\shppict{\\pict{\\*\\picprop\\shplid1025{\\sp{\\sn shapeType}{\\sv 75}}}"
           "\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\picw1058"
           "\\pich529"
           + sizes + '\\' + blip + "\\bliptag-2044437417{\\*\\blipuid 861bf3570bc7c5b0}\r\n"
           + data.toHex() + "}}{\\nonshppict{\\pict\\picscalex100\\picscaley100\\picw1058\\pich529"
           + sizes
           + "\\wmetafile8\\bliptag-2044437417\r\n0100090000035a00000000003100000000000500}}";
}

// The pictures of a document, in order.
QList<QTextImageFormat> picturesOf(const QTextDocument &doc)
{
    // Walking the blocks also reaches the text inside table cells, so a picture in a cell is found
    // without a separate walk through the frames.
    QList<QTextImageFormat> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                found << it.fragment().charFormat().toImageFormat();
        }
    }
    return found;
}

// A document that asks the reader to stop as the reader makes its first table.
class StopAtTable final : public QTextDocument
{
public:
    // Keeps a reference to the stop source, so the source must outlive the document.
    explicit StopAtTable(std::stop_source &stop)
        : m_stop(stop)
    {}

protected:
    // QTextDocument calls this when an object such as a table is made for a format, which gives a
    // stop at a known point in the text without timing or threads. The base class still makes the
    // table, so the document stays consistent. Asking again for a second table has no further
    // effect.
    QTextObject *createObject(const QTextFormat &format) override
    {
        if (format.isTableFormat())
            m_stop.request_stop();
        return QTextDocument::createObject(format);
    }

private:
    std::stop_source &m_stop;
};

// The format holds just a name; the pixels are a resource of the document under that name as a
// URL. The result is a null image if there is no such resource or it holds no image.
QImage pictureImage(const QTextDocument &doc, const QTextImageFormat &format)
{
    return doc.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
}

} // namespace

// The Qt Test class. Slots must stay in the private slots section to be run, and a data function
// must keep the exact name of its test plus _data, or the test runs without its rows.
class TestRtfReader final : public QObject
{
    Q_OBJECT

private slots:
    void fixtures_data();
    void fixtures();
    void fontsAndColours();
    void doubleByteFonts();
    void tables_data();
    void tables();
    void tableColumnWidths();
    void tableRowLimit();
    void pictures_data();
    void pictures();
    void picturesFitTheWidth();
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
    void stopRequested_data();
    void stopRequested();
};

// In the markup a styled run stands between a tag of style letters and </>, as in <BI>k</> for
// bold italic, and a newline parts two paragraphs. A text that ends in a newline therefore has an
// empty last paragraph, which is what a final \par leaves behind. Colours and font names don't
// show here; fontsAndColours() checks them.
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
    QTest::newRow("raw Shift_JIS with backslash and brace trail bytes")
        << fixture("raw_shift_jis.rtf")
        << u(u"予定表：ソフトの機能\n<B>日本</>のボタンとマウス(OK)\n表示\n");
    QTest::newRow("Word, Japanese list with labels in the double-byte font")
        << fixture("word_ja_list.rtf") << u(u"持ち物\n①\t傘\n②\t弁当\n③\t水筒\n");
    QTest::newRow("Unicode part of upr") << fixture("upr_ud.rtf") << u(u"Kanji: 日本 done\n");
    QTest::newRow("line ends written as escapes")
        << fixture("line_end_escapes.rtf")
        << u(u"First line\nSecond line\nThird line\nFourth line\n\nSixth line\n");
    // Styles add up through nested groups, from B over BI and BIU to BIUS, and each closing brace
    // takes one step back. A line break inside a paragraph shows as U+2028, not as a newline.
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
    // QCOMPARE returns from the test function on a mismatch, so a failed read is reported as such
    // and the markup isn't looked at.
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
    // RTF gives font sizes in half-points, so 11 points corresponds to \fs22.
    QCOMPARE(formatOf(wordpad, u(u"今日")).fontPointSize(), 11.0);
    // Text without a colour must leave the property unset rather than set it to black. An unset
    // foreground follows the palette of the view, so the text stays readable on a dark background.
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
    // Latin letters in the same document must not pick up the double-byte font, so the reader has
    // to hold two fonts at a time and choose by the kind of run.
    QCOMPARE(formatOf(office, "Latin").fontFamilies().toStringList(), QStringList{"IPAGothic"});

    // A lead byte before a control word stands alone in a font name too.
    QTextDocument cut;
    // The bytes are 82, a control word, then 82 6C. The first 82 is a Shift_JIS lead byte cut off
    // by \fprq2 and becomes U+FFFD; 82 6C is the full-width M. Joined across the control word, 82
    // 82 would make a full-width b and leave a stray l.
    QCOMPARE(RtfReader::read("{\\rtf1{\\fonttbl{\\f0\\fcharset128 \\'82\\fprq2\\'82\\'6c;}}\\f0 a}",
                             cut),
             RtfReader::Error::None);
    QCOMPARE(formatOf(cut, "a").fontFamilies().toStringList(), QStringList{u(u"\uFFFDＭ")});
}

void TestRtfReader::doubleByteFonts()
{
    QTextDocument doc;
    QCOMPARE(RtfReader::read(fixture("word_ja_list.rtf"), doc), RtfReader::Error::None);
    // The label and the item text have to report the same family, though the label isn't typed
    // text but the list's own.
    const QStringList mincho{u(u"ＭＳ 明朝")};
    QCOMPARE(formatOf(doc, u(u"①")).fontFamilies().toStringList(), mincho);
    QCOMPARE(formatOf(doc, u(u"弁当")).fontFamilies().toStringList(), mincho);
}

void TestRtfReader::tables_data()
{
    // In the structure, braces enclose a table, " | " parts cells, " / " parts rows and a newline
    // parts paragraphs. A table is followed by a paragraph, hence the newline after the closing
    // brace. The same holds in a cell, so a cell with just a nested table reads "{a}" and a
    // newline.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("structure");

    QTest::newRow("WordPad, simple table")
        << fixture("wordpad_table.rtf")
        << "Shopping\n{Item | Qty | Price / Tea | 2 | 3.50}\nThanks\n";
    QTest::newRow("Word, nested table with its copy for old readers")
        << fixture("word_nested_table.rtf") << "Before\n{Outer A | {Inner 1 | Inner 2}\n}\nAfter\n";
    // Without \intbl there is no table to fill: each \cell leaves a tab, the last one included,
    // and \row ends the paragraph.
    QTest::newRow("cells without intbl are apart by tabs")
        << rtf("a\\cell b\\cell\\row c") << "a\tb\t\nc";
    QTest::newRow("empty cells") << rtf("\\intbl\\cell\\cell x\\cell\\row\\pard") << "{ |  | x}\n";
    // The first row makes a table of one column and the second needs three, so the table has to
    // grow while it is being filled. The shorter rows before and after it get empty cells up to
    // the full width.
    QTest::newRow("rows of different lengths")
        << rtf("\\intbl a\\cell\\row\\intbl b\\cell c\\cell d\\cell\\row\\intbl e\\cell\\row")
        << "{a |  |  / b | c | d / e |  | }\n";
    QTest::newRow("tables apart by a paragraph")
        << rtf("\\intbl a\\cell\\row\\pard x\\par\\intbl b\\cell\\row") << "{a}\nx\n{b}\n";
    QTest::newRow("paragraphs inside a cell")
        << rtf("\\intbl a\\par b\\cell c\\cell\\row\\pard d") << "{a\nb | c}\nd";
    // The text b has no \cell after it, yet the end of the input must still put it into a cell of
    // the open row.
    QTest::newRow("row left open at the end") << rtf("\\intbl a\\cell b") << "{a | b}\n";
    // \itap2 alone has to open both the outer and the inner table. The \nestrow that ends the
    // inner row sits in a group marked with \*, so that group can't simply be skipped.
    QTest::newRow("nesting level without intbl")
        << rtf("\\itap2 a\\nestcell{\\*\\nesttableprops\\nestrow}\\pard\\intbl\\cell\\row")
        << "{{a}\n}\n";
    // Starts with the innermost table and wraps it once per further level. With a limit of 3 the
    // loop runs twice and gives "{{{a | b}\n}\n}", three tables deep.
    QString deepest = "{a | b}";
    for (int level = 1; level < DocumentBuilder::maxTableDepth; ++level)
        deepest = u'{' + deepest + "\n}";
    QTest::newRow("nesting level beyond the limit stays in the deepest table")
        << rtf("\\itap99999 a\\nestcell b\\nestcell\\pard z") << deepest + "\nz";
}

void TestRtfReader::tables()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, structure);

    QTextDocument doc;
    QCOMPARE(RtfReader::read(data, doc), RtfReader::Error::None);
    QCOMPARE(documentStructure(doc), structure);
}

void TestRtfReader::tableColumnWidths()
{
    QTextDocument doc;
    QCOMPARE(RtfReader::read(fixture("wordpad_table.rtf"), doc), RtfReader::Error::None);
    // childFrames() of the root frame lists just the outermost frames, so a size of 1 means one
    // table at the top level.
    const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
    QCOMPARE(frames.size(), 1);
    const auto *table = qobject_cast<QTextTable *>(frames[0]);
    QVERIFY(table);
    // \cellx1500 \cellx3000 \cellx4500 after \trleft-108, in twips.
    const QList<QTextLength> widths{QTextLength(QTextLength::FixedLength, 1608 / 15.0),
                                    QTextLength(QTextLength::FixedLength, 100),
                                    QTextLength(QTextLength::FixedLength, 100)};
    // A column's width is its right edge less the edge before it. The first is 1500 + 108 = 1608
    // twips, the others 1500. At 96 pixels to the inch a pixel is 15 twips, which gives 107.2, 100
    // and 100.
    QCOMPARE(table->format().columnWidthConstraints(), widths);
    QCOMPARE(formatOf(doc, "Item").fontWeight(), QFont::Bold);
}

void TestRtfReader::tableRowLimit()
{
    QByteArray rows;
    // The loop includes the limit itself, so it writes one row more than a table may have.
    for (int row = 0; row <= DocumentBuilder::maxTableRows; ++row)
        rows += "\\intbl a\\cell b\\cell\\row";
    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf(rows + "\\pard end"), doc), RtfReader::Error::None);
    const QString structure = documentStructure(doc);
    // A full table of n rows has n - 1 row marks, so this count shows that the table was filled
    // exactly to the limit. The row beyond it isn't lost: its cells follow the table as a
    // paragraph parted by a tab. The message shows the last 40 characters because the complete
    // structure is very long.
    QCOMPARE(structure.count(QStringLiteral(" / ")), DocumentBuilder::maxTableRows - 1);
    QVERIFY2(structure.endsWith("a | b}\na\tb\nend"), qPrintable(structure.right(40)));
}

void TestRtfReader::pictures_data()
{
    // A valid size means that one picture of that size in pixels is expected. A default QSizeF is
    // -1 by -1 and so invalid, which stands for no picture.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("structure");
    QTest::addColumn<QSizeF>("size");

    const QByteArray png = encodedImage(QSize(8, 4), "png");
    const QByteArray jpeg = encodedImage(QSize(16, 8), "jpeg");
    // 600 by 300 twips is 40 by 20 pixels at 15 twips to the pixel. This is the shown size; the
    // images themselves are 8 by 4 or 16 by 8.
    const QByteArray goal("\\picwgoal600\\pichgoal300");

    QTest::newRow("PNG with its metafile twin")
        << "a" + wordPicture("pngblip", png, goal) + "b" << "a<picture>b" << QSizeF(40, 20);
    QTest::newRow("JPEG with its metafile twin")
        << "a" + wordPicture("jpegblip", jpeg, goal) + "b" << "a<picture>b" << QSizeF(40, 20);
    // The percentages apply to the goal size per axis: 40 * 50% = 20 wide and 20 * 200% = 40 high.
    QTest::newRow("scaled") << "{\\pict\\pngblip\\picscalex50\\picscaley200" + goal + ' '
                                   + png.toHex() + '}'
                            << "<picture>" << QSizeF(20, 40);
    QTest::newRow("no goal size: its own")
        << "{\\pict\\pngblip " + png.toHex() + '}' << "<picture>" << QSizeF(8, 4);
    // A BMP file opens with a 14-byte file header that the data of \dibitmap doesn't have, so it
    // is cut off here. The reader must manage with a bitmap that starts at its info header.
    QByteArray bitmap = encodedImage(QSize(6, 3), "bmp");
    QTest::newRow("device-independent bitmap")
        << "{\\pict\\dibitmap0\\wbmwidthbytes24" + goal + ' ' + bitmap.sliced(14).toHex() + '}'
        << "<picture>" << QSizeF(40, 20);
    // The raw bytes start right after the one space that ends \bin, and the count must be exact,
    // since the PNG may hold braces and backslashes. The x after the group shows that reading goes
    // on at the right byte.
    QTest::newRow("data given by bin")
        << "{\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + ' ' + png + "}x"
        << "<picture>x" << QSizeF(8, 4);
    QTest::newRow("in a table cell")
        << "\\intbl {\\pict\\pngblip " + png.toHex() + "}\\cell\\row" << "{<picture>}\n"
        << QSizeF(8, 4);
    QTest::newRow("object result")
        << "{\\object\\objemb{\\*\\objdata 0102}{\\result{\\pict\\pngblip " + png.toHex() + "}}}"
        << "<picture>" << QSizeF(8, 4);
    QTest::newRow("metafile skipped")
        << QByteArray("a{\\pict\\wmetafile8\\picw100\\pich100 0100090000035a000000}b") << "ab"
        << QSizeF();
    QTest::newRow("enhanced metafile skipped")
        << QByteArray("a{\\pict\\emfblip 0100000000}b") << "ab" << QSizeF();
    // Overwrites eight bytes in the middle. A damaged image has to be left out altogether, with
    // the text on both sides kept, rather than shown half decoded.
    QByteArray corrupt = png;
    corrupt.replace(corrupt.size() / 2, 8, QByteArray(8, '\x55'));
    QTest::newRow("corrupt PNG skipped")
        << "a{\\pict\\pngblip " + corrupt.toHex() + "}b" << "ab" << QSizeF();
    // The end chunk of a PNG takes 12 bytes, so cutting 20 also removes 8 bytes before it.
    QTest::newRow("cut-off PNG skipped")
        << "a{\\pict\\pngblip " + png.first(png.size() - 20).toHex() + "}b" << "ab" << QSizeF();
    // Only the decoder of the declared format reads the data, whatever other format it holds.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ff000000000021f904000000"
                                               "00002c00000000010001000002024401003b");
    // Proves that the sample is a working GIF here. If no GIF decoder were present, the next row
    // would pass without showing that the declared format decides.
    if (QImage::fromData(gif, "gif").isNull())
        qFatal("the GIF sample does not decode as GIF");
    QTest::newRow("GIF declared as PNG skipped")
        << "a{\\pict\\pngblip " + gif.toHex() + "}b" << "ab" << QSizeF();
    QTest::newRow("no data") << QByteArray("a{\\pict\\pngblip}b") << "ab" << QSizeF();
    // Without \pngblip or another format word the data isn't examined to find out what it is, and
    // the picture is dropped.
    QTest::newRow("format not given") << "a{\\pict " + png.toHex() + "}b" << "ab" << QSizeF();
    // 5000 * 4000 is 20 million pixels. One bit per pixel keeps the test light, at about 2.5 MB in
    // memory instead of 80 MB for RGB32.
    QTest::newRow("more pixels than a picture may take")
        << "a{\\pict\\pngblip "
               + encodedImage(QSize(5000, 4000), "png", QImage::Format_Mono).toHex() + "}b"
        << "ab" << QSizeF();
    QTest::newRow("in a skipped destination")
        << "a{\\*\\madeup{\\pict\\pngblip " + png.toHex() + "}}b" << "ab" << QSizeF();
    // The inner picture is complete and would be shown on its own. Inside another \pict it must
    // neither appear nor serve as the data of the outer one, which has none.
    QTest::newRow("picture inside a picture")
        << "a{\\pict\\pngblip{\\pict\\pngblip " + png.toHex() + "}}b" << "ab" << QSizeF();
}

void TestRtfReader::pictures()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, structure);
    QFETCH(QSizeF, size);

    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf(body), doc), RtfReader::Error::None);
    QCOMPARE(documentStructure(doc), structure);
    const QList<QTextImageFormat> found = picturesOf(doc);
    // Ties the count to the validity of the expected size. A missing picture fails here, so the
    // early return below is reached just by rows that expect none.
    QCOMPARE(found.size(), size.isValid() ? 1 : 0);
    if (found.isEmpty())
        return;
    QCOMPARE(QSizeF(found[0].width(), found[0].height()), size);
    // The format's width and height come from the RTF words, so the pixels need a check of their
    // own. Blue at the top left and red at the bottom right also catch swapped colour channels and
    // a bitmap read upside down.
    const QImage image = pictureImage(doc, found[0]);
    QVERIFY(!image.isNull());
    // Red with a blue quarter at the top left, as drawn; JPEG only roughly.
    QVERIFY(qBlue(image.pixel(0, 0)) > 200 && qRed(image.pixel(0, 0)) < 60);
    const QRgb corner = image.pixel(image.width() - 1, image.height() - 1);
    QVERIFY(qRed(corner) > 200 && qBlue(corner) < 60);
}

void TestRtfReader::picturesFitTheWidth()
{
    QTextDocument doc;
    const QByteArray png = encodedImage(QSize(8, 4), "png");
    // 6000 by 3000 twips is 400 by 200 pixels, wide enough to need shrinking in the second part.
    QCOMPARE(RtfReader::read(
                 rtf("{\\pict\\pngblip\\picwgoal6000\\pichgoal3000 " + png.toHex() + '}'), doc),
             RtfReader::Error::None);
    // install() has to come before the lookup, as the handler fetched next belongs to the
    // document's layout.
    PictureHandler::install(doc);
    QTextObjectInterface *handler
        = doc.documentLayout()->handlerForObject(QTextFormat::ImageObject);
    QVERIFY(handler);
    // value(0) gives a default format for an empty list, so a missing picture ends in a failed
    // size comparison and not in an access out of range.
    const QTextImageFormat format = picturesOf(doc).value(0);
    const qreal margins = 2 * doc.documentMargin();

    doc.setTextWidth(1000);
    // The handler works from the document's current text width, so the width is set before each
    // question. At 1000 the picture fits and keeps its size. With 200 left between the margins
    // both sides are halved, which keeps the proportions, and the document itself must not grow
    // wider than asked.
    QCOMPARE(handler->intrinsicSize(&doc, 0, format), QSizeF(400, 200));
    doc.setTextWidth(200 + margins);
    QCOMPARE(handler->intrinsicSize(&doc, 0, format), QSizeF(200, 100));
    QVERIFY(doc.size().width() <= 200 + margins);
}

void TestRtfReader::characterStyles_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("markup");

    // Style words act as switches: no number or a number other than 0 turns the style on, 0 turns
    // it off.
    QTest::newRow("b and b0") << QByteArray("\\b a\\b0 b\\b1 c") << "<B>a</>b<B>c</>";
    QTest::newRow("i and i0") << QByteArray("\\i a\\i0 b") << "<I>a</>b";
    QTest::newRow("ul and ulnone") << QByteArray("\\ul a\\ulnone b") << "<U>a</>b";
    QTest::newRow("ul0") << QByteArray("\\ul a\\ul0 b") << "<U>a</>b";
    // Double and wave underlines both count as underlined, and going from one to the other must
    // not split the run in the markup.
    QTest::newRow("other underlines") << QByteArray("\\uldb a\\ulwave b\\ulnone c") << "<U>ab</>c";
    QTest::newRow("strike and strike0") << QByteArray("\\strike a\\strike0 b") << "<S>a</>b";
    QTest::newRow("plain switches all off")
        << QByteArray("\\b\\i\\ul\\strike a\\plain b") << "<BIUS>a</>b";
    QTest::newRow("a group's end restores") << QByteArray("{\\b\\i a}b") << "<BI>a</>b";
    QTest::newRow("ab in a double-byte run") << QByteArray("{\\dbch\\ab a}b") << "<B>a</>b";
    QTest::newRow("ai in a double-byte run") << QByteArray("{\\dbch\\ai a}b") << "<I>a</>b";
    QTest::newRow("ab in a right-to-left run") << QByteArray("{\\rtlch\\ab a}b") << "<B>a</>b";
    // \ab is stored for double-byte and right-to-left runs, but here the text that follows is
    // single-byte again after \ltrch or \loch, so it stays plain.
    QTest::newRow("ab leaves single-byte runs alone")
        << QByteArray("{\\rtlch\\ab\\ltrch a}{\\loch\\ab b}") << "ab";
    // Together with the next row this shows three states: \ab on, \ab0 off, and not given, in
    // which case \b decides. An explicit \ab0 beats the bold taken over from outside the group,
    // while a missing \ab doesn't.
    QTest::newRow("ab0 unbolds a double-byte run")
        << QByteArray("\\b{\\dbch\\ab0 a}b") << "a<B>b</>";
    QTest::newRow("b reaches a double-byte run without ab")
        << QByteArray("{\\b\\dbch a}b") << "<B>a</>b";
    // \plain must return the associated bold to not given, or the second \dbch would bring it
    // back.
    QTest::newRow("plain forgets ab") << QByteArray("\\dbch\\ab a\\plain\\dbch b") << "<B>a</>b";
    QTest::newRow("super and nosupersub") << QByteArray("\\super a\\nosupersub b") << "<^>a</>b";
    // Superscript and subscript share one setting, so the later word replaces the earlier one
    // instead of adding to it.
    QTest::newRow("sub replaces super") << QByteArray("\\super a\\sub b") << "<^>a</><_>b</>";
    QTest::newRow("plain ends sub") << QByteArray("\\b\\sub a\\plain b") << "<B_>a</>b";
    QTest::newRow("a group's end restores super")
        << QByteArray("\\super{\\sub a}b") << "<_>a</><^>b</>";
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

    // \par ends a paragraph and opens the next, so two of them leave a third, empty one.
    QTest::newRow("par") << QByteArray("a\\par b\\par") << QStringList{"a", "b", ""};
    QTest::newRow("line breaks inside the paragraph")
        << QByteArray("a\\line b") << QStringList{u(u"a\u2028b")};
    QTest::newRow("pard is no break") << QByteArray("a\\pard b") << QStringList{"ab"};
    // A backslash right before a line end means the same as \par, and CR LF after it counts as one
    // line end.
    QTest::newRow("backslash and line end")
        << QByteArray("a\\\r\nb\\\nc") << QStringList{"a", "b", "c"};
    QTest::newRow("line ends in the file are no text")
        << QByteArray("a\r\nb\rc\n") << QStringList{"abc"};
    QTest::newRow("page and section end paragraphs")
        << QByteArray("a\\page b\\sect c") << QStringList{"a", "b", "c"};
    QTest::newRow("row end outside a table ends the paragraph")
        << QByteArray("a\\row b\\nestrow c") << QStringList{"a", "b", "c"};
    // 0D 0A is one end, 0D 0D is two, which gives the empty paragraph between b and c. A hex
    // escape takes exactly two digits, so in \'0ab the b is text.
    QTest::newRow("CR LF escapes are one paragraph end")
        << QByteArray("a\\'0d\\'0ab\\'0d\\'0dc") << QStringList{"a", "b", "", "c"};
    QTest::newRow("LF escape alone") << QByteArray("a\\'0ab\\'0a") << QStringList{"a", "b", ""};
    QTest::newRow("line end escape as a Unicode fallback is dropped")
        << QByteArray("\\u8232\\'0db") << QStringList{u(u"\u2028b")};
}

void TestRtfReader::paragraphs()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, paragraphs);

    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf(body), doc), RtfReader::Error::None);
    QStringList blocks;
    // The blocks are compared one by one because toPlainText() writes both U+2028 and a paragraph
    // end as a newline, which would hide a \line taken for a \par.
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
    // Twips become pixels by dividing by 15: 1440 gives 96, 720 gives 48, -360 gives -24, 300
    // gives 20 and 150 gives 10. The negative indent is a hanging first line and must keep its
    // sign.
    QCOMPARE(indented.leftMargin(), 96.0);
    QCOMPARE(indented.rightMargin(), 48.0);
    QCOMPARE(indented.textIndent(), -24.0);
    QCOMPARE(indented.topMargin(), 20.0);
    QCOMPARE(indented.bottomMargin(), 10.0);
    // Paragraph settings carry over to the next paragraph until \pard clears them, so without the
    // reset this one would still have a left margin of 96.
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
    // The values become D83D and DE00, two halves of one character. The first half has to be kept
    // over the skipped question mark until the second arrives.
    QTest::newRow("surrogate pair") << QByteArray("\\u-10179?\\u-8704?") << u(u"😀");
    // The skip count covers the two escapes and no more. The space before x is text, since a hex
    // escape has no delimiter.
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
    // Raw line ends aren't text in RTF, so they don't use up the skip count, and the question mark
    // after them is still dropped.
    QTest::newRow("line ends do not count") << QByteArray("\\u26085\r\n?x") << u(u"日x");
    QTest::newRow("huge uc stops at the group's end")
        << QByteArray("{\\uc99999999999\\u26085 abc}d") << u(u"日d");
    QTest::newRow("code point above 16 bits") << QByteArray("\\u128512?") << u(u"😀");
    QTest::newRow("lone high surrogate") << QByteArray("\\u-10179?a") << u(u"\uFFFDa");
    QTest::newRow("lone low surrogate") << QByteArray("a\\u-8704?") << u(u"a\uFFFD");
    // 1114112 is the first number above U+10FFFF, and -70000 is still negative after adding 65536.
    QTest::newRow("out of range") << QByteArray("\\u1114112?\\u-70000?") << u(u"\uFFFD\uFFFD");
    // 64976 is U+FDD0 and 65532 is U+FFFC. QTextDocument uses them itself to mark a frame and an
    // embedded object, so letting them in as text would upset its structure.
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

    // Neither font has a charset, so the code page has to come from the header given by the row.
    auto font = [](const char *header, const char *text) {
        return QByteArray("{\\rtf1") + header + "{\\fonttbl{\\f0\\fnil" + "}{\\f1 X;}}" + text
               + "}";
    };
    // Puts the text in a font of the given charset. The header names no code page, so the charset
    // alone decides how the bytes are read.
    auto charset = [](int value, const char *text) {
        return "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset" + QByteArray::number(value) + " X;}}\\f0 "
               + text + "}";
    };
    QTest::newRow("Shift_JIS pairs") << charset(128, "\\'93\\'fa\\'96\\'7b") << u(u"日本");
    // The escaped backslash and braces are second bytes here: 95 5C, 83 7B and 83 7D make the
    // three characters. The reader has to decode by bytes after resolving the escapes, not escape
    // by escape.
    QTest::newRow("Shift_JIS trail byte written as an escape")
        << charset(128, "\\'95\\\\\\'83\\{\\'83\\}") << u(u"表ボマ");
    QTest::newRow("Shift_JIS half-width katakana") << charset(128, "\\'b1") << u(u"ｱ");
    QTest::newRow("raw 8-bit bytes") << charset(128, "\x83\x65\x83\x58\x83\x67") << u(u"テスト");
    QTest::newRow("lone lead byte") << charset(128, "\\'93\\par x") << u(u"\uFFFD\nx");
    QTest::newRow("lead byte before a control word")
        << charset(128, "\\'93\\ulnone x") << u(u"\uFFFDx");
    // The cut-off lead byte gives one U+FFFD and is then forgotten. If it were held back, it would
    // pair with the next 93 and shift the bytes that follow.
    QTest::newRow("lead byte before a control word, then a pair")
        << charset(128, "\\'93\\ulnone\\'93\\'fa") << u(u"\uFFFD日");
    QTest::newRow("undefined byte") << charset(128, "\\'a0x") << u(u"\uFFFDx");
    // The font's charset wins over \ansicpg932. Byte 81 has no character in Windows-1252 and comes
    // through as the control code U+0081, not as U+FFFD.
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
    // \deff1 stands before the font table, so font 1 isn't known yet when the word is read. It has
    // to be looked up later, when the first text comes.
    QTest::newRow("deff names the font of unmarked text")
        << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset128 B;}}"
                      "\\'93\\'fa\\f0\\'e9}")
        << u(u"日é");
    // The same two bytes are one character in font 1 and two in font 0, so pending bytes must be
    // decoded before the font changes.
    QTest::newRow("font change between runs")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset128 B;}}"
                      "\\f1\\'93\\'fa\\f0\\'93\\'fa}")
        << u(u"日“ú");
    // The second byte of each pair is 5C, a backslash. The reader must know the current code page
    // while it splits the input, or it would take these bytes for the start of control words.
    QTest::newRow("raw trail byte 0x5C")
        << charset(128, "\x95\x5c\x83\x5c\x94\x5c\x97\x5c") << u(u"表ソ能予");
    // 7B and 7D are the brace characters. Taken as braces they would open or close groups that
    // don't exist, and the bold group after them would be cut wrongly.
    QTest::newRow("raw trail bytes 0x7B and 0x7D")
        << charset(128, "\x83\x7b\x83\x7d{\\b\x96\x7b}") << u(u"ボマ本");
    QTest::newRow("raw trail byte before a control word")
        << charset(128, "\x94\x5c\\par\x88\xea\\par x") << u(u"能\n一\nx");
    QTest::newRow("raw lead byte and escaped trail byte")
        << charset(128, "\x93\\'fa\x95\\'5c") << u(u"日表");
    QTest::newRow("escaped lead byte and raw trail byte")
        << charset(128, "\\'83e\\'83X") << u(u"テス");
    // The text is dropped, but its bytes still need the same care. Read as an opening brace, 7B
    // would leave the skipped group open and hide the x; read as a closing one, 7D would end the
    // group too soon.
    QTest::newRow("raw brace trail byte in a skipped group")
        << charset(128, "{\\*\\bkmkstart \x83\x7b}x{\\*\\bkmkend \x83\x7d}y") << u(u"xy");
    QTest::newRow("raw Big5 by ansicpg")
        << QByteArray("{\\rtf1\\ansi\\ansicpg950 \xb3\x5c\xa5\x5c}") << u(u"許功");
    QTest::newRow("raw GBK by charset") << charset(134, "\x81\x5c\xc4\xe3") << u(u"乗你");
    // The opposite case: E9 is a complete character in Windows-1252, so the brace after it is a
    // real one and opens a group.
    QTest::newRow("single-byte code page has no trail bytes")
        << QByteArray("{\\rtf1\\ansi \xe9{\\b x}}") << u(u"éx");
    QTest::newRow("f after dbch names the double-byte font")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset128 B;}}\\f0 "
                      "{\\loch\\af0\\hich\\af0\\dbch\\f1 \\'87\\'40}{\\loch\\f0\\'e9}}")
        << u(u"①é");
    // Each group sets a double-byte font as well as a single-byte one. Bytes 93 FA can't be low
    // ASCII, so even after \loch they are read in the double-byte font; after \hich the byte E9 is
    // read in font 0.
    QTest::newRow("double-byte text after loch")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset128 B;}}\\f0 "
                      "{\\hich\\af0\\dbch\\af1\\loch\\f0 \\'93\\'fa}{\\dbch\\af1\\hich\\f0 \\'e9}}")
        << u(u"日é");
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
                             "nonshppict",
                             "nonesttables"};
    // These words hide their group without needing \*. The nested group and the \par inside it
    // check that the skipping reaches inner groups and also holds back paragraph ends.
    for (const char *word : skipped) {
        QTest::addRow("%s", word) << "a{\\" + QByteArray(word) + " hidden {\\b nested}\\par}b"
                                  << "ab";
    }
    QTest::newRow("unknown, marked with \\*") << QByteArray("a{\\*\\madeup hidden}b") << "ab";
    // Text before \* has already been shown and stays. Skipping starts at the mark and lasts until
    // the brace that closes the group.
    QTest::newRow("\\* in the middle of a group") << QByteArray("a{b\\*\\madeup c}d") << "abd";
    QTest::newRow("unknown, unmarked, is text") << QByteArray("a{\\madeup shown}b") << "ashownb";
    QTest::newRow("field shows its result")
        << QByteArray("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt {\\ul link}}}") << "link";
    QTest::newRow("field without \\*")
        << QByteArray("{\\field{\\fldinst PAGE}{\\fldrslt 1}}") << "1";
    QTest::newRow("bullet text") << QByteArray("{\\pntext\\'b7\\tab}item") << u(u"·\titem");
    QTest::newRow("upr shows the Unicode part")
        << QByteArray("a{\\upr{\\b ansi}{\\*\\ud{\\u26085?}}}b") << u(u"a日b");
    QTest::newRow("ud outside upr changes nothing") << QByteArray("a{\\ud b}c") << "abc";
    // \result turns text back on inside a skipped destination, and its end has to turn it off
    // again, or the word after it would show.
    QTest::newRow("object shows its result")
        << QByteArray("a{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0105}"
                      "{\\result{\\b shown}}hidden}b")
        << "ashownb";
    QTest::newRow("list text is shown") << QByteArray("{\\listtext 1.\\tab}item") << "1.\titem";
    // The mark decides, not the word: a known formatting word after \* doesn't make its group
    // visible.
    QTest::newRow("a known word after \\* that is no destination")
        << QByteArray("a{\\*\\b hidden}b") << "ab";
    QTest::newRow("\\* before a symbol") << QByteArray("a{\\*\\~hidden}b") << "ab";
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

    // The one space after the number ends the control word, then four bytes are passed over: two
    // braces, a backslash and a brace. Counting the space as data would let the last brace close
    // the document.
    QTest::newRow("braces and backslashes in the data") << rtf("a\\bin4 {}\\}b") << "ab";
    QTest::newRow("inside a skipped destination") << rtf("a{\\*\\blipdata\\bin3 }}}}b") << "ab";
    // \bin and its data count together as the one fallback character, so the b after them is
    // shown.
    QTest::newRow("within a Unicode fallback") << rtf("\\u26085\\bin2 }{b") << u(u"日b");
    // The length is cut to what is left, which takes the closing brace too. The open document
    // group is no error.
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
    // The signature has to stand at the very first byte and in lower case. damagedInput_data() has
    // the shortest input that is still accepted, the signature with nothing after it.
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("Hello\r\n");
    QTest::newRow("cut short") << QByteArray("{\\rt");
    QTest::newRow("leading space") << QByteArray(" {\\rtf1 a}");
    QTest::newRow("UTF-8 mark first") << QByteArray("\xEF\xBB\xBF{\\rtf1 a}");
    QTest::newRow("upper case") << QByteArray("{\\RTF1 a}");
    // The length is passed because the zero bytes would otherwise end the string after the brace.
    QTest::newRow("UTF-16") << QByteArray("{\0\\\0r\0t\0f\0", 10);
}

void TestRtfReader::notRtf()
{
    QFETCH(QByteArray, data);

    QTextDocument doc;
    // Input that isn't RTF must be refused before the document is cleared, so earlier content
    // survives.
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
    // The limit itself is allowed and one level more is refused. The document is used again for
    // the reads that follow, since a read replaces what is there.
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
    // Without valid digits the escape is dropped and the characters after it are read as ordinary
    // text.
    QTest::newRow("bad hex digits") << QByteArray("{\\rtf1 a\\'zz}") << "azz";
    // The literal is split after \x7f because the compiler would otherwise take the c as a third
    // hex digit. The size comes from sizeof, less the final zero, as the text holds a zero byte
    // itself. Of the control bytes just the tab is kept.
    const char controls[] = "{\\rtf1 a\0b\x01\x7f"
                            "c\td}";
    QTest::newRow("control bytes") << QByteArray(controls, sizeof controls - 1) << "abc\td";
    QTest::newRow("very long control word")
        << QByteArray("{\\rtf1 a\\" + QByteArray(1000, 'b') + "12 c}") << "ac";
    // The number goes out of range and gives U+FFFD. The space ends the control word and the a is
    // its fallback character, so neither shows.
    QTest::newRow("very long parameter")
        << QByteArray("{\\rtf1 \\u" + QByteArray(1000, '9') + " a}") << u(u"\uFFFD");
    // A minus without a digit isn't part of the word, so \b ends before it and both the minus and
    // the space are text.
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
    // The oversized font number is written twice, in the table and in the text, and both have to
    // end up as the same value for X to be found. The empty first entry of the colour table makes
    // \cf1 the magenta one.
    QCOMPARE(RtfReader::read(rtf("{\\fonttbl{\\f99999999999999 X;}}{\\colortbl;\\red999999\\green-5"
                                 "\\blue300;}\\f99999999999999\\fs99999999999999\\cf1"
                                 "\\li99999999999 a\\cf-1 b"),
                             doc),
             RtfReader::Error::None);
    QCOMPARE(doc.toPlainText(), "ab");
    const QTextCharFormat format = formatOf(doc, "a");
    QCOMPARE(format.fontFamilies().toStringList(), QStringList{"X"});
    // 1638 points is 3276 half-points, the largest size a document gets.
    QCOMPARE(format.fontPointSize(), 1638.0);
    // Red and blue are cut to 255, and the negative green becomes 0.
    QCOMPARE(format.foreground().color(), QColor(255, 0, 255));
    QVERIFY(!formatOf(doc, "b").hasProperty(QTextFormat::ForegroundBrush));
    // The indent is held to 31680 twips, which is 22 inches: 31680 / 15 = 2112 pixels.
    QCOMPARE(blockFormatOf(doc, "a").leftMargin(), 2112.0);
}

void TestRtfReader::replacesContent()
{
    QTextDocument doc;
    QTextCursor(&doc).insertText("old text\nold paragraph");
    // Makes sure that there is something to undo first, so the last check proves that reading
    // cleared the history. Undo itself must be left switched on, as it was before.
    QVERIFY(doc.isUndoAvailable());
    QCOMPARE(RtfReader::read(rtf("new"), doc), RtfReader::Error::None);
    QCOMPARE(doc.toPlainText(), "new");
    QCOMPARE(doc.blockCount(), 1);
    QVERIFY(doc.isUndoRedoEnabled());
    QVERIFY(!doc.isUndoAvailable());
}

void TestRtfReader::stopRequested_data()
{
    // tableRead and endRead say which parts must be in the document afterwards. A stop at the
    // table keeps what has been read so far, while a stop before reading leaves neither part.
    QTest::addColumn<QString>("when");
    QTest::addColumn<RtfReader::Error>("error");
    QTest::addColumn<bool>("tableRead");
    QTest::addColumn<bool>("endRead");

    QTest::newRow("never") << "never" << RtfReader::Error::None << true << true;
    QTest::newRow("before reading") << "before" << RtfReader::Error::Stopped << false << false;
    QTest::newRow("at the table") << "at the table" << RtfReader::Error::Stopped << true << false;
}

// A table, then more text than the reader reads between two looks at the stop request, then the
// end.
void TestRtfReader::stopRequested()
{
    QFETCH(QString, when);
    QFETCH(RtfReader::Error, error);
    QFETCH(bool, tableRead);
    QFETCH(bool, endRead);

    // The filler is at least twice the distance between two looks at the stop request, so one look
    // is sure to fall between the table and the end.
    QByteArray body = "\\trowd\\cellx1500\\intbl table\\cell\\row\\pard ";
    while (body.size() < 2 * RtfReader::stopCheckBytes)
        body += "filler text\\par ";
    body += "end";

    // Declared before the documents so that it is destroyed after them, as StopAtTable refers to
    // it.
    std::stop_source stop;
    QTextDocument plain;
    StopAtTable stopping(stop);
    // The special document is used in one case; the other rows get a plain one, which makes no
    // request of its own.
    QTextDocument &doc = when == "at the table" ? stopping : plain;
    if (when == "before")
        stop.request_stop();
    QCOMPARE(RtfReader::read(rtf(body), doc, stop.get_token()), error);
    QCOMPARE(doc.toPlainText().contains("table"), tableRead);
    QCOMPARE(doc.toPlainText().endsWith("end"), endRead);
}

// Sets up the application object that fonts, images and text layout rely on, then runs the slots.
// The class is defined in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestRtfReader)
#include "test_rtfreader.moc"
