/*
 * Checks how the bytes of a message file become a QTextDocument, by writing known bytes to a
 * temporary folder and looking at what load() and read() make of them, and at the text that
 * setFallback() puts in a document. load() fills a document the caller already has, read() gives a
 * new one, and one test holds the two results against each other. Several tests first fill the
 * target with old text, formats and an undo history, so that leftovers show after a success and
 * changes show after a failure. Formats and tables are compared as short marked strings made by
 * documentMarkup() and documentStructure().
 */
#include "message/MessageFile.h"
#include "tests/message/DocumentMarkup.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextImageFormat>
#include <QTextObjectInterface>
#include <QThread>

#include <memory>
#include <stop_token>
#include <thread>

#include <sys/stat.h>

namespace {

// The length is found from the terminating NUL, so a text with U+0000 inside would be cut short
// there. The result is a copy and does not depend on the literal.
QString u(const char16_t *text)
{
    return QStringView(text).toString();
}

// FIXTURE_DIR must be a string literal, because the compiler joins it to the slash. qFatal() ends
// the whole program, so a file that cannot be opened does not pass for an empty message.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(FIXTURE_DIR "/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Replaces what the file held, and gives false when it cannot be opened or takes fewer bytes than
// given. The QFile closes on return, which flushes its buffer, so the path can be read at once.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A document with content and formats that a failed load must leave as they are.
void fillWithOldContent(QTextDocument &doc)
{
    QTextCursor cursor(&doc);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // insertText() without a format goes on with the cursor's current one, so "message" and
    // "second" are italic too. These edits also fill the undo history that the tests of load()
    // look at.
    cursor.insertText("old ", italic);
    cursor.insertText("message");
    cursor.insertBlock(centred);
    cursor.insertText("second");
}

// Lines end in LF here, as in toPlainText(): 16 + 1 + 8 + 1 + 16 + 1 + 20 = 63 characters.
const QString fallbackLines = u(u"∞∞∞∞∞∞∞∞∞∞∞∞∞∞∞∞\n"
                                u"  時間ですよ！\n"
                                u"∞∞∞∞∞∞∞∞∞∞∞∞∞∞∞∞\n"
                                u" Data.rtf が読めませんでした。");

} // namespace

// Qt Test runs each slot ending in _data first, then the slot of the same name without the ending
// once for every row it added. A failed QVERIFY or QCOMPARE returns from the function it stands
// in, which ends that row only.
class TestMessageFile final : public QObject
{
    Q_OBJECT

private slots:
    void fallbackText();
    void fallbackFormats();
    void load_data();
    void load();
    void loadKeepsFormats();
    void loadKeepsTablesAndPictures();
    void failureLeavesDocument_data();
    void failureLeavesDocument();
    void readGivesWhatLoadCopies_data();
    void readGivesWhatLoadCopies();
    void readOnAWorkerThread();
    void readStops_data();
    void readStops();
};

void TestMessageFile::fallbackText()
{
    // The fallback text itself ends its lines in CR LF, one more character at each of 3 line ends:
    // 63 + 3 = 66. The expected text is copied first because replace() changes the string it is
    // called on.
    QCOMPARE(MessageFile::fallbackText().size(), 66);
    QCOMPARE(MessageFile::fallbackText(), QString(fallbackLines).replace(u'\n', "\r\n"));

    QTextDocument doc;
    MessageFile::setFallback(doc);
    QCOMPARE(doc.blockCount(), 4);
    QCOMPARE(doc.toPlainText(), fallbackLines);
    QCOMPARE(doc.toPlainText().size(), 63);
    // The second line starts at 17 and its words at 19, after two spaces; the sixth character of
    // the words, at 19 + 5 = 24, is the full-width exclamation mark.
    QCOMPARE(doc.toPlainText().at(24), QChar(0xFF01));
}

// Starts from italic and centred content, so that any format setFallback() failed to clear would
// show up in the walk over the fragments.
void TestMessageFile::fallbackFormats()
{
    QTextDocument doc;
    fillWithOldContent(doc);
    const QTextCursor selection = MessageFile::setFallback(doc);

    // The bold words start the second line, after the first line, its end and two spaces.
    const int boldStart = 16 + 1 + 2;
    QCOMPARE(selection.selectionStart(), boldStart);
    QCOMPARE(selection.selectionEnd(), boldStart + 6);
    QCOMPARE(selection.selectedText(), u(u"時間ですよ！"));

    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // alignment() also gives AlignLeft for a block that has no alignment set, so this accepts
        // both and catches centring left from the old second paragraph.
        QCOMPARE(block.blockFormat().alignment(), Qt::AlignLeft);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const bool inBold
                = fragment.position() >= boldStart && fragment.position() < boldStart + 6;
            QCOMPARE(format.fontWeight() >= QFont::Bold, inBold);
            if (inBold) {
                // A fragment is a run of one format, so a length of 6 shows that the bold words
                // were not split.
                QCOMPARE(fragment.length(), 6);
                // The bold run must carry these properties even though they are off: hasProperty()
                // tells "set to off" from "not set", which the value checks further down cannot
                // do.
                QVERIFY(format.hasProperty(QTextFormat::FontItalic));
                QVERIFY(format.hasProperty(QTextFormat::TextUnderlineStyle));
                QVERIFY(format.hasProperty(QTextFormat::FontStrikeOut));
            } else {
                // Regular means the document's own character format: no property of its own.
                QCOMPARE(format.properties().size(), 0);
            }
            QVERIFY(!format.fontItalic());
            QVERIFY(!format.fontUnderline());
            QVERIFY(!format.fontStrikeOut());
        }
    }
    QCOMPARE(documentMarkup(doc),
             QString(fallbackLines).replace(u(u"時間ですよ！"), u(u"<B>時間ですよ！</>")));
}

void TestMessageFile::load_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");

    QTest::newRow("RTF") << fixture("wordpad_ja.rtf") << u(u"今日は晴れです。\n赤い青いABC表表\n");
    QTest::newRow("plain text, UTF-8") << QByteArray("Hello\r\nworld") << "Hello\nworld";
    // The size is given because the bytes contain NULs, where a plain C string would end.
    QTest::newRow("plain text, UTF-16")
        << QByteArray("\xFF\xFE\x41\x00\x0D\x00\x42\x00", 8) << "A\nB";
    QTest::newRow("plain text, Shift_JIS") << QByteArray("\x93\xFA\x96\x7B\n") << u(u"日本\n");
    // Together with the first brace this leaves 601 groups open. The load still succeeds, and the
    // RTF source itself becomes the text, brace for brace.
    QTest::newRow("RTF too deep is read as text")
        << QByteArray("{\\rtf1 " + QByteArray(600, '{') + "a")
        << QString("{\\rtf1 " + QString(600, u'{') + "a");
    // An empty file counts as a message without text, not as a failure.
    QTest::newRow("empty file") << QByteArray() << "";
}

void TestMessageFile::load()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);

    QTemporaryDir dir;
    const QString path = dir.filePath("Data.rtf");
    QVERIFY(writeFile(path, data));

    QTextDocument doc;
    fillWithOldContent(doc);
    QVERIFY(MessageFile::load(QFile::encodeName(path).toStdString(), doc, 932));
    QCOMPARE(doc.toPlainText(), text);
    // The old content had an undo history, so this shows that a load drops it: the user cannot
    // undo back to the previous message.
    QVERIFY(!doc.isUndoAvailable());
}

void TestMessageFile::loadKeepsFormats()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Data.rtf");
    // \fs40 counts half points, hence 20 points below. The colour table begins with an empty
    // entry, so \cf1 is the green after it. Closing the group ends bold, and \pard ends the
    // centring before the second paragraph.
    QVERIFY(writeFile(path,
                      "{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\qc\\fs40 centred "
                      "{\\b\\cf1 bold}\\par\\pard\\i italic}"));
    QTextDocument doc;
    fillWithOldContent(doc);
    QVERIFY(MessageFile::load(QFile::encodeName(path).toStdString(), doc));
    QCOMPARE(documentMarkup(doc), "centred <B>bold</>\n<I>italic</>");
    QCOMPARE(blockFormatOf(doc, "centred").alignment(), Qt::AlignHCenter);
    QCOMPARE(blockFormatOf(doc, "italic").alignment(), Qt::AlignLeft);
    QCOMPARE(formatOf(doc, "bold").foreground().color(), QColor(0, 128, 0));
    QCOMPARE(formatOf(doc, "bold").fontPointSize(), 20.0);
}

void TestMessageFile::loadKeepsTablesAndPictures()
{
    QImage image(QSize(8, 4), QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(image.save(&buffer, "PNG"));

    QTemporaryDir dir;
    const QString path = dir.filePath("Data.rtf");
    // Picture data in RTF is hex digits, hence toHex(). The goal sizes are in twips, 20 to a
    // point, so the picture asks for 150 by 75 points whatever its 8 by 4 pixels.
    QVERIFY(
        writeFile(path,
                  "{\\rtf1\\qc Title\\par\\pard\\trowd\\cellx1500\\cellx3000\\intbl\\b a\\b0\\cell "
                  "{\\pict\\pngblip\\picwgoal3000\\pichgoal1500 "
                      + png.toHex() + "}\\cell\\row\\pard end}"));
    QTextDocument doc;
    fillWithOldContent(doc);
    QVERIFY(MessageFile::load(QFile::encodeName(path).toStdString(), doc));
    QCOMPARE(documentStructure(doc), "Title\n{a | <picture>}\nend");
    QCOMPARE(blockFormatOf(doc, "Title").alignment(), Qt::AlignHCenter);
    QCOMPARE(formatOf(doc, "a").fontWeight(), QFont::Bold);
    QVERIFY(!doc.isUndoAvailable());

    // A picture stands in the text as one object replacement character. find() leaves the cursor
    // just after it, where charFormat() is the format of that character and so holds the picture's
    // name.
    const QTextCursor found = doc.find(QString(QChar::ObjectReplacementCharacter));
    QVERIFY(!found.isNull());
    const QTextImageFormat format = found.charFormat().toImageFormat();
    // The name alone is not enough: the image must be found under it in this document's own
    // resources.
    const QImage copied
        = doc.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
    QCOMPARE(copied.size(), QSize(8, 4));
    QCOMPARE(copied.pixel(0, 0), QColor(Qt::green).rgb());
    // The copy lays its pictures out within the width of the text as well.
    QTextObjectInterface *handler
        = doc.documentLayout()->handlerForObject(QTextFormat::ImageObject);
    // The margins come off both sides, leaving 100 for the text. The picture asks for more than
    // that, so it shrinks to 100 wide and, at 2 to 1, to 50 high.
    doc.setTextWidth(100 + 2 * doc.documentMargin());
    QCOMPARE(handler->intrinsicSize(&doc, found.selectionStart(), format), QSizeF(100, 50));
}

void TestMessageFile::failureLeavesDocument_data()
{
    QTest::addColumn<QString>("kind");

    // No branch of the test handles this kind, so nothing is created at the path.
    QTest::newRow("missing") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("dangling link") << "dangling link";
    QTest::newRow("link to a folder") << "link to a folder";
    QTest::newRow("named pipe") << "named pipe";
    QTest::newRow("rejected by both readers") << "binary";
    QTest::newRow("too large") << "too large";
}

void TestMessageFile::failureLeavesDocument()
{
    QFETCH(QString, kind);

    QTemporaryDir dir;
    const QString path = dir.filePath("Data.rtf");
    if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("Data.rtf"));
    } else if (kind == "dangling link") {
        QVERIFY(QFile::link(dir.filePath("gone.rtf"), path));
    } else if (kind == "link to a folder") {
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QVERIFY(QFile::link(dir.filePath("folder"), path));
    } else if (kind == "named pipe") {
        // Opening a pipe for reading would wait for a writer for ever.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "binary") {
        // The NUL bytes are what keep this from being read as plain text, and the size is given so
        // that they are written too.
        QVERIFY(writeFile(path, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    } else if (kind == "too large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused; resize() reaches it
        // without writing any content.
        QVERIFY(file.resize(MessageFile::maxFileSize + 1));
    }

    QTextDocument doc;
    fillWithOldContent(doc);
    // The HTML holds text and formats alike, so comparing it before and after finds a change in
    // either. Undo is checked beforehand as well, or its check after the load would prove nothing.
    const QString html = doc.toHtml();
    QVERIFY(doc.isUndoAvailable());

    QVERIFY(!MessageFile::load(QFile::encodeName(path).toStdString(), doc));
    QCOMPARE(doc.toHtml(), html);
    QVERIFY(doc.isUndoAvailable());
    QVERIFY(!MessageFile::read(QFile::encodeName(path).toStdString(), 932));
}

namespace {

// A picture in a table cell, as in loadKeepsTablesAndPictures.
QByteArray tableWithPicture()
{
    QImage image(QSize(8, 4), QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "{\\rtf1\\qc Title\\par\\pard\\trowd\\cellx1500\\cellx3000\\intbl\\b a\\b0\\cell "
           "{\\pict\\pngblip\\picwgoal3000\\pichgoal1500 "
           + png.toHex() + "}\\cell\\row\\pard end}";
}

} // namespace

void TestMessageFile::readGivesWhatLoadCopies_data()
{
    QTest::addColumn<QByteArray>("data");

    // The list is of C strings because newRow() and fixture() both take one; the file name doubles
    // as the name of the row.
    for (const char *name : {"wordpad_ja.rtf",
                             "wordpad_table.rtf",
                             "word_nested_table.rtf",
                             "word_unicode.rtf",
                             "word_ja_list.rtf",
                             "office_ab.rtf"}) {
        QTest::newRow(name) << fixture(name);
    }
    QTest::newRow("table with a picture") << tableWithPicture();
    // A new document already has one empty block, so the centring of a first paragraph has to
    // reach a block that exists before the copy.
    QTest::newRow("centred first paragraph")
        << QByteArray("{\\rtf1\\qc\\fs40 centred\\par\\pard left}");
    QTest::newRow("plain text, Shift_JIS") << QByteArray("\x93\xFA\x96\x7B\r\nline\r\n");
    QTest::newRow("RTF too deep is read as text") << QByteArray("{\\rtf1 " + QByteArray(600, '{'));
}

// The document read is the one that load() copies: the dialog shows it as it showed the copy.
void TestMessageFile::readGivesWhatLoadCopies()
{
    QFETCH(QByteArray, data);
    QTemporaryDir dir;
    const QString path = dir.filePath("Data.rtf");
    QVERIFY(writeFile(path, data));
    const std::string name = QFile::encodeName(path).toStdString();

    QTextDocument copied;
    QVERIFY(MessageFile::load(name, copied, 932));
    const std::unique_ptr<QTextDocument> read = MessageFile::read(name, 932);
    QVERIFY(read);
    QCOMPARE(read->toHtml(), copied.toHtml());
    QCOMPARE(documentStructure(*read), documentStructure(copied));
    // Nothing can be undone yet, but the history is switched on, so edits made after reading can
    // be.
    QVERIFY(!read->isUndoAvailable());
    QVERIFY(read->isUndoRedoEnabled());
}

// What a worker thread reads belongs to that thread, with its pictures as images, never pixmaps,
// which only the GUI thread may make.
void TestMessageFile::readOnAWorkerThread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Data.rtf");
    QVERIFY(writeFile(path, tableWithPicture()));

    std::unique_ptr<QTextDocument> doc;
    bool ownThread = false;
    QThread *const here = QThread::currentThread();
    // The worker only notes what it sees, as a failed QVERIFY would merely leave the lambda. It
    // also hands the document over itself: moveToThread() must be called on the thread the object
    // belongs to.
    std::thread worker([&] {
        doc = MessageFile::read(QFile::encodeName(path).toStdString(), 932);
        if (doc) {
            ownThread = doc->thread() == QThread::currentThread() && doc->thread() != here;
            doc->moveToThread(here);
        }
    });
    // After the join the worker's writes to doc and ownThread can be read here without a lock.
    worker.join();
    QVERIFY(doc);
    QVERIFY(ownThread);

    const QTextCursor found = doc->find(QString(QChar::ObjectReplacementCharacter));
    QVERIFY(!found.isNull());
    const QVariant picture = doc->resource(QTextDocument::ImageResource,
                                           QUrl(found.charFormat().toImageFormat().name()));
    // The stored type is compared first, because value<QImage>() would convert a pixmap as well
    // and hide the difference.
    QCOMPARE(picture.metaType(), QMetaType::fromType<QImage>());
    QCOMPARE(picture.value<QImage>().size(), QSize(8, 4));
}

void TestMessageFile::readStops_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("RTF") << fixture("wordpad_ja.rtf");
    QTest::newRow("plain text") << QByteArray("Hello\r\nworld");
}

// A stop requested gives no document, also where the text would be read as plain text.
void TestMessageFile::readStops()
{
    QFETCH(QByteArray, data);
    QTemporaryDir dir;
    const QString path = dir.filePath("Data.rtf");
    QVERIFY(writeFile(path, data));
    const std::string name = QFile::encodeName(path).toStdString();
    // The same file reads well without a stop, so the null result below comes from the stop and
    // not from the data.
    QVERIFY(MessageFile::read(name, 932));
    std::stop_source stop;
    stop.request_stop();
    QVERIFY(!MessageFile::read(name, 932, stop.get_token()));
}

// Makes main() with the application object that the documents' fonts and layouts need. The moc
// output is included after it because the Q_OBJECT class is declared in this source, not in a
// header.
QTEST_MAIN(TestMessageFile)
#include "test_messagefile.moc"
