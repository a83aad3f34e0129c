/*
 * Drives the help window through the real widgets: a test builds a ChmHelp around a reader
 * program, asks for a context number and then looks up the window, page and contents tree by
 * object name. The answer arrives while the event loop runs, so the tests wait for the loading
 * note to go before they judge the text. Input files are prepared once in a temporary directory,
 * as a good copy and several damaged ones, and the tests share them. After a test its window must
 * be gone, because the lookup accepts exactly one.
 */
#include "ui/help/ChmHelp.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

namespace {

// FIXTURE_DIR and READER have to be defined as string literals by the build, since the path is
// formed by joining adjacent literals.
const QString Fixture = QStringLiteral(FIXTURE_DIR "/XQTM.chm");
const QString Reader = QStringLiteral(READER);
// Must match the window's own note. With a different wording shownWhenRead() would stop waiting at
// once and return the note instead of the page.
const QString Loading = QStringLiteral("読み込み中…");
const QString Title = QStringLiteral("ＸＱタイマー ヘルプ");
const QString DefaultText = QStringLiteral("目次のページです。");
const QString AlarmText = QStringLiteral("時刻になるとメッセージが表示されます。");
// In Shift_JIS the second byte of ソ, 十 and 能 is 0x5C, the ASCII backslash, and ① lies outside JIS
// X 0208. A decoder that treats bytes singly or knows only the basic set would garble this line.
const QString JapaneseText = QStringLiteral("表示テスト：ソ・十・能・①");

// Searches all widgets, hidden ones included, so a window that was closed but not destroyed still
// counts. The reuse test and cleanup() depend on that.
QList<QWidget *> helpWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == u"helpWindow")
            windows.append(widget);
    }
    return windows;
}

// Gives null for two windows as well as for none, so a test that checks the result also checks
// that no second window was opened.
QWidget *helpWindow()
{
    const QList<QWidget *> windows = helpWindows();
    return windows.size() == 1 ? windows.first() : nullptr;
}

QTextBrowser *helpBrowser()
{
    QWidget *window = helpWindow();
    return window ? window->findChild<QTextBrowser *>(QStringLiteral("helpBrowser")) : nullptr;
}

// The page that follows the note shown while the file is read.
QString shownWhenRead()
{
    QTextBrowser *browser = helpBrowser();
    if (!browser)
        return {};
    // Waiting runs the event loop, which lets the reader's answer come in. The result is ignored
    // on purpose: after 10 seconds the text still holds the note, and the caller's own check fails
    // and can print it.
    [[maybe_unused]] const bool read
        = QTest::qWaitFor([&] { return !browser->toPlainText().contains(Loading); }, 10000);
    return browser->toPlainText();
}

// Walks the tree depth first, so a nested entry would follow its parent. The text is taken from
// column 0.
QStringList contentsNames(QWidget *window)
{
    QStringList names;
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("helpContents"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        names.append((*it)->text(0));
    return names;
}

// The path is put into native form because the expected message shows it that way; the comparison
// is on the exact text.
QString failureText(const QString &fileName)
{
    return QStringLiteral("ヘルプファイル %1 を開けませんでした。")
        .arg(QDir::toNativeSeparators(fileName));
}

// Creates the folders on the way and replaces an existing file. True means that the file opened
// and the full number of bytes was accepted.
bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Records whether a window was last told that a modal dialog blocks it.
class BlockWatcher final : public QObject
{
public:
    // Starts as false, so the filter has to be installed while the window is not blocked; a block
    // that began earlier would go unnoticed.
    bool blocked = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            blocked = true;
        else if (event->type() == QEvent::WindowUnblocked)
            blocked = false;
        // Hands the event on unfiltered, so watching does not change how the window reacts.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestChmHelp final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once before the tests and cleanup() after each test function and
    // data row. A slot ending in _data fills the table for the slot of the same name and is not
    // run as a test.
    void initTestCase();
    void cleanup();
    void showContext_data();
    void showContext();
    void clockKeepsTickingWhileTheFileIsRead();
    void latestRequestWins();
    void damagedFileAndProgramGoesOn();
    void missingReaderProgram();
    void windowIsReusedAndFileReadAtEachRequest();
    void keysThatCloseTheWindow_data();
    void keysThatCloseTheWindow();
    void quitKeyAsksToQuit();
    void contentsPaneFollowsTheFile();
    void styleSheetsAndPicturesComeFromTheFile();
    void linksBackAndForward();
    void usableFromAModalDialog();
    void escapeFromADialogsHelpLeavesTheDialogOpen();

private:
    // The variants share the file name XQTM.chm and differ by folder: "half" gives half/XQTM.chm
    // in the temporary directory.
    QString file(const QString &name) const;
    // A reader that waits two seconds before it reads, as a large file on a slow disk would.
    QString slowReader() const;

    // Holds the prepared files and the slow reader script, and removes them when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    // Bytes of the intact file, kept so that variants can be cut from them and a test can write a
    // good file later.
    QByteArray m_fixture;
};

QString TestChmHelp::file(const QString &name) const
{
    return m_dir.filePath(name + QStringLiteral("/XQTM.chm"));
}

QString TestChmHelp::slowReader() const
{
    return m_dir.filePath(QStringLiteral("slow-reader"));
}

void TestChmHelp::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile fixture(Fixture);
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    m_fixture = fixture.readAll();
    // Makes sure that the cuts below are real ones: with more than 4096 bytes, both the first 120
    // bytes and the first half are incomplete files.
    QVERIFY(m_fixture.size() > 4096);

    // A window size of 0 in the compression header makes chmlib divide by zero.
    QByteArray crashing = m_fixture;
    const qsizetype control = crashing.indexOf("LZXC");
    // indexOf() gives -1 when the marker is absent. Without this check the patch would hit
    // unrelated bytes near the start and the file might not be damaged as intended.
    QVERIFY(control > 0);
    crashing.replace(control + 12, 4, QByteArray(4, '\0'));

    QVERIFY(writeFile(file("good"), m_fixture));
    QVERIFY(writeFile(file("empty"), {}));
    QVERIFY(writeFile(file("header"), m_fixture.left(120)));
    QVERIFY(writeFile(file("half"), m_fixture.left(m_fixture.size() / 2)));
    QVERIFY(writeFile(file("text"), "This is not a help file.\n"));
    QVERIFY(writeFile(file("crashing"), crashing));

    // exec replaces the shell with the real reader, so the process that was started is the one
    // that answers, with its arguments passed on unchanged.
    QVERIFY(writeFile(slowReader(),
                      "#!/bin/sh\nsleep 2\nexec '" + QFile::encodeName(Reader) + "' \"$@\"\n"));
    // Done after writing, because these permissions leave the owner no right to write. The shell
    // needs to read the script as well as execute it.
    QVERIFY(QFile::setPermissions(slowReader(), QFile::ReadOwner | QFile::ExeOwner));
}

void TestChmHelp::cleanup()
{
    // Runs when the test's local ChmHelp has already been destroyed, so a window found here has
    // outlived its owner and would also confuse the next test's lookup.
    QVERIFY(helpWindows().isEmpty());
}

// An empty page column marks a row that expects failure; text then holds the reason instead of a
// piece of the page.
void TestChmHelp::showContext_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");

    const QString missing = QStringLiteral("ファイルが見つかりません。");
    const QString damaged
        = QStringLiteral("ファイルが壊れているか、ヘルプファイルの形式ではありません。");
    QTest::newRow("context 0 shows the default topic")
        << "good" << 0 << "/index.html" << DefaultText;
    QTest::newRow("unmapped number shows the default topic")
        << "good" << 4711 << "/index.html" << DefaultText;
    QTest::newRow("200 shows its topic") << "good" << 200 << "/topics/alarm.html" << AlarmText;
    QTest::newRow("300 shows its Shift_JIS topic")
        << "good" << 300 << "/topics/japanese.html" << JapaneseText;
    // No folder named "missing" is written by initTestCase(), so this path does not exist.
    QTest::newRow("missing file") << "missing" << 0 << "" << missing;
    QTest::newRow("empty file") << "empty" << 0 << "" << damaged;
    QTest::newRow("file cut inside its header") << "header" << 200 << "" << damaged;
    QTest::newRow("file cut in half") << "half" << 200 << "" << damaged;
    QTest::newRow("not a help file") << "text" << 0 << "" << damaged;
    QTest::newRow("file that crashes the reader") << "crashing" << 200 << "" << damaged;
}

void TestChmHelp::showContext()
{
    QFETCH(QString, name);
    QFETCH(int, context);
    QFETCH(QString, page);
    QFETCH(QString, text);

    ChmHelp help(Reader);
    help.showContext(file(name), context);

    // Checked before the first wait, so the window has to be visible as soon as showContext()
    // returns, even for a file that cannot be read.
    QWidget *window = helpWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QTextBrowser *browser = helpBrowser();
    QVERIFY(browser);
    const QString shown = shownWhenRead();
    // On failure the page has to name both the file and the reason, while the title stays the
    // general one and the contents tree stays empty, as no file supplied them.
    if (page.isEmpty()) {
        QVERIFY2(shown.contains(failureText(file(name))), qPrintable(shown));
        QVERIFY2(shown.contains(text), qPrintable(shown));
        QCOMPARE(window->windowTitle(), QStringLiteral("ヘルプ"));
        QVERIFY(contentsNames(window).isEmpty());
        return;
    }
    QCOMPARE(browser->source().path(), page);
    QVERIFY2(shown.contains(text), qPrintable(shown));
    QCOMPARE(window->windowTitle(), Title);
}

void TestChmHelp::clockKeepsTickingWhileTheFileIsRead()
{
    ChmHelp help(slowReader());
    int ticks = 0;
    QTimer clock;
    clock.setInterval(100);
    connect(&clock, &QTimer::timeout, &clock, [&] { ++ticks; });
    clock.start();

    help.showContext(file("good"), 200);

    // The window is up at once and says that the page is coming.
    QWidget *window = helpWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QTextBrowser *browser = helpBrowser();
    QVERIFY(browser);
    QVERIFY2(browser->toPlainText().contains(Loading), qPrintable(browser->toPlainText()));

    // Waits for the page itself and not just for the note to go. The 15 seconds leave room for the
    // script's two-second sleep plus the reading.
    QVERIFY(QTest::qWaitFor([&] { return browser->toPlainText().contains(AlarmText); }, 15000));
    // Two seconds of reading hold about twenty ticks; a waiting GUI thread lets through one.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QCOMPARE(browser->source().path(), QStringLiteral("/topics/alarm.html"));
}

// The first request is still asleep in the script when the second is made, so its answer is out of
// date before it arrives.
void TestChmHelp::latestRequestWins()
{
    ChmHelp help(slowReader());
    help.showContext(file("good"), 200);
    help.showContext(file("missing"), 0);
    QVERIFY(shownWhenRead().contains(failureText(file("missing"))));

    // The first read would have answered by now; its page must not replace the newer answer.
    QTest::qWait(2500);
    QVERIFY(helpBrowser()->toPlainText().contains(failureText(file("missing"))));
    QVERIFY(!helpBrowser()->toPlainText().contains(AlarmText));
}

// Uses one ChmHelp for both requests: a reader that crashed on the first file must not spoil the
// next read.
void TestChmHelp::damagedFileAndProgramGoesOn()
{
    ChmHelp help(Reader);
    help.showContext(file("crashing"), 0);
    QVERIFY(shownWhenRead().contains(failureText(file("crashing"))));
    help.showContext(file("good"), 0);
    QVERIFY(shownWhenRead().contains(DefaultText));
    QCOMPARE(helpWindow()->windowTitle(), Title);
}

void TestChmHelp::missingReaderProgram()
{
    ChmHelp help(m_dir.filePath(QStringLiteral("no-such-reader")));
    help.showContext(file("good"), 0);
    const QString shown = shownWhenRead();
    QVERIFY2(shown.contains(failureText(file("good"))), qPrintable(shown));
    // The path given above ends in no-such-reader, so the program name in the message cannot come
    // from that path.
    QVERIFY2(shown.contains(u"xqtm-chmread"), qPrintable(shown));
}

void TestChmHelp::windowIsReusedAndFileReadAtEachRequest()
{
    const QString fileName = m_dir.filePath(QStringLiteral("later/XQTM.chm"));
    ChmHelp help(Reader);

    help.showContext(fileName, 0);
    // A QPointer turns null if the window is destroyed, so the comparisons below cannot pass on a
    // stale address.
    QPointer<QWidget> window = helpWindow();
    QVERIFY(window);
    QVERIFY(shownWhenRead().contains(failureText(fileName)));

    // The same path failed a moment ago. Showing the page now proves that the earlier failure was
    // not remembered.
    QVERIFY(writeFile(fileName, m_fixture));
    help.showContext(fileName, 200);
    QCOMPARE(helpWindows(), QList<QWidget *>{window});
    QVERIFY(shownWhenRead().contains(AlarmText));

    window->close();
    QVERIFY(!window->isVisible());
    help.showContext(fileName, 0);
    // close() only hid the window: the same object is found again and shown, not a second one.
    QCOMPARE(helpWindows(), QList<QWidget *>{window});
    QVERIFY(window->isVisible());
    QVERIFY(shownWhenRead().contains(DefaultText));
    // The window system activates windows in its own time, hence the retrying comparison.
    QTRY_COMPARE(QApplication::activeWindow(), window.data());
}

void TestChmHelp::keysThatCloseTheWindow_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape);
    QTest::newRow("Ctrl+W") << QKeyCombination(Qt::ControlModifier, Qt::Key_W);
    QTest::newRow("Ctrl+F4") << QKeyCombination(Qt::ControlModifier, Qt::Key_F4);
}

void TestChmHelp::keysThatCloseTheWindow()
{
    QFETCH(QKeyCombination, key);
    ChmHelp help(Reader);
    help.showContext(file("good"), 0);
    QVERIFY(shownWhenRead().contains(DefaultText));
    QPointer<QWidget> window = helpWindow();
    // The keys are sent only once the window is active, since shortcuts depend on the active
    // window and the focus.
    QTRY_COMPARE(QApplication::activeWindow(), window.data());

    // From the page and from the contents pane alike.
    for (const char *name : {"helpBrowser", "helpContents"}) {
        auto *focus = window->findChild<QWidget *>(QString::fromLatin1(name));
        focus->setFocus();
        QTest::keyClick(focus, key.key(), key.keyboardModifiers());
        QTRY_VERIFY(!window->isVisible());
        // Reopens the window for the next round, because the key has just closed it.
        help.showContext(file("good"), 0);
        QVERIFY(shownWhenRead().contains(DefaultText));
        QTRY_COMPARE(QApplication::activeWindow(), window.data());
    }
}

// The key for quitting ends the program, which the help window leaves to its owner: it asks once
// and stays as it is, from the page and from the contents pane.
void TestChmHelp::quitKeyAsksToQuit()
{
    ChmHelp help(Reader);
    QSignalSpy asked(&help, &ChmHelp::quitRequested);
    help.showContext(file("good"), 0);
    QVERIFY(shownWhenRead().contains(DefaultText));
    QPointer<QWidget> window = helpWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window.data());
    int times = 0;
    for (const char *name : {"helpBrowser", "helpContents"}) {
        auto *focus = window->findChild<QWidget *>(QString::fromLatin1(name));
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
        // Expects 1 after the page and 2 after the contents pane, so a key press that is reported
        // twice fails as surely as one that is lost.
        QCOMPARE(asked.size(), ++times);
        QVERIFY(window->isVisible());
    }
    // Q alone is a letter, not the key for quitting.
    QTest::keyClick(window->findChild<QWidget *>(QStringLiteral("helpBrowser")), Qt::Key_Q);
    QCOMPARE(asked.size(), times);
    window->close();
}

void TestChmHelp::contentsPaneFollowsTheFile()
{
    ChmHelp help(Reader);
    help.showContext(file("good"), 0);
    QVERIFY(shownWhenRead().contains(DefaultText));
    QWidget *window = helpWindow();
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("helpContents"));
    QVERIFY(tree);
    QCOMPARE(contentsNames(window), (QStringList{"index", "alarm", "japanese"}));
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("index"));

    // Choosing an entry opens its page.
    tree->setCurrentItem(tree->topLevelItem(2));
    QCOMPARE(helpBrowser()->source().path(), QStringLiteral("/topics/japanese.html"));
    QVERIFY(helpBrowser()->toPlainText().contains(JapaneseText));

    // A page reached another way is marked in the tree.
    help.showContext(file("good"), 200);
    QVERIFY(shownWhenRead().contains(AlarmText));
    // The current item is fetched anew after the second read instead of being kept from before, so
    // the test does not rely on the old items surviving.
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("alarm"));

    // The user can hide the pane and bring it back.
    auto *toggle = window->findChild<QAction *>(QStringLiteral("helpContentsToggle"));
    QVERIFY(toggle);
    QVERIFY(tree->isVisible());
    toggle->trigger();
    QVERIFY(!tree->isVisible());
    toggle->trigger();
    QVERIFY(tree->isVisible());
}

void TestChmHelp::styleSheetsAndPicturesComeFromTheFile()
{
    ChmHelp help(Reader);
    help.showContext(file("good"), 200);
    QVERIFY(shownWhenRead().contains(AlarmText));
    QTextBrowser *browser = helpBrowser();

    // The page's style sheet, topics/help.css, colours its heading.
    QVERIFY2(browser->document()->toHtml().contains(u"color:#c00000;"),
             qPrintable(browser->document()->toHtml()));

    const QVariant picture
        = browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("bell.png")));
    // The resource comes as the file's raw bytes, which must decode to a 16 by 16 picture. A
    // failed lookup would give a null image of size 0 by 0.
    QCOMPARE(QImage::fromData(picture.toByteArray()).size(), QSize(16, 16));
    const QVariant missing
        = browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("nothing.png")));
    // An invalid QVariant also converts to an empty byte array, so either form of "not found"
    // passes.
    QVERIFY(missing.toByteArray().isEmpty());
}

void TestChmHelp::linksBackAndForward()
{
    ChmHelp help(Reader);
    help.showContext(file("good"), 0);
    QVERIFY(shownWhenRead().contains(DefaultText));
    QWidget *window = helpWindow();
    QTextBrowser *browser = helpBrowser();
    auto *back = window->findChild<QAction *>(QStringLiteral("helpBack"));
    auto *forward = window->findChild<QAction *>(QStringLiteral("helpForward"));
    QVERIFY(back && forward);
    QVERIFY(!back->isEnabled());

    // Tab to the first link of the contents page and follow it.
    browser->setFocus();
    // In a QTextBrowser Tab moves to the next link and Return follows it, so the test needs no
    // screen position.
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Return);
    QCOMPARE(browser->source().path(), QStringLiteral("/topics/alarm.html"));
    QVERIFY(browser->toPlainText().contains(AlarmText));
    QVERIFY(back->isEnabled());

    QTest::keyClick(browser, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(browser->source().path(), QStringLiteral("/index.html"));
    QVERIFY(browser->toPlainText().contains(DefaultText));
    QVERIFY(forward->isEnabled());

    QTest::keyClick(browser, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(browser->source().path(), QStringLiteral("/topics/alarm.html"));
    back->trigger();
    QCOMPARE(browser->source().path(), QStringLiteral("/index.html"));

    // A later request joins the same history; asking twice for one page adds it once.
    help.showContext(file("good"), 300);
    QVERIFY(shownWhenRead().contains(JapaneseText));
    help.showContext(file("good"), 300);
    QVERIFY(shownWhenRead().contains(JapaneseText));
    // With one entry for the page asked for twice, a single step back reaches the index. A second
    // entry would leave the Japanese page showing here.
    back->trigger();
    QCOMPARE(browser->source().path(), QStringLiteral("/index.html"));

    // So does the relative link back from a page in a folder.
    help.showContext(file("good"), 200);
    QVERIFY(shownWhenRead().contains(AlarmText));
    browser->setFocus();
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Return);
    QCOMPARE(browser->source().path(), QStringLiteral("/index.html"));
}

void TestChmHelp::usableFromAModalDialog()
{
    ChmHelp help(Reader);
    help.showContext(file("good"), 0);
    QVERIFY(shownWhenRead().contains(DefaultText));
    QWidget *window = helpWindow();
    BlockWatcher watcher;
    // Installed before the dialog opens, so that the blocking event sent by exec() is seen.
    window->installEventFilter(&watcher);

    QDialog dialog;
    // Both flags start with the value that fails the checks below, so they pass only if the lambda
    // has set them.
    bool blockedBefore = false;
    bool blockedAfter = true;
    QString shownInside;
    // Fires once exec() runs its event loop, when the dialog is already modal. The results are
    // stored and checked afterwards, because a failing QVERIFY in here would leave only the
    // lambda, skip accept() and keep the dialog running.
    QTimer::singleShot(0, &dialog, [&] {
        blockedBefore = watcher.blocked;
        help.showContext(file("good"), 200);
        blockedAfter = watcher.blocked;
        shownInside = shownWhenRead();
        dialog.accept();
    });
    dialog.exec();

    // The dialog blocks the window opened before it until help is asked for from inside it.
    QVERIFY(blockedBefore);
    QVERIFY(!blockedAfter);
    // Help asked for from inside the dialog must free the existing window, not open another one.
    QCOMPARE(helpWindows(), QList<QWidget *>{window});
    QVERIFY(window->isVisible());
    QVERIFY(shownInside.contains(AlarmText));
}

// Here the window is first created while the dialog is modal. Escape would close a QDialog too, so
// the key must stop at the help window.
void TestChmHelp::escapeFromADialogsHelpLeavesTheDialogOpen()
{
    ChmHelp help(Reader);
    QDialog dialog;
    QPointer<QWidget> window;
    bool closedByEscape = false;
    bool dialogStillOpen = false;
    QTimer::singleShot(0, &dialog, [&] {
        help.showContext(file("good"), 200);
        window = helpWindow();
        // The key is sent only when the page is shown and the window active. If either fails, the
        // flags stay false and the checks at the end report it.
        if (shownWhenRead().contains(AlarmText)
            && QTest::qWaitFor([&] { return QApplication::activeWindow() == window; })) {
            QTest::keyClick(window->findChild<QWidget *>(QStringLiteral("helpBrowser")),
                            Qt::Key_Escape);
            closedByEscape = QTest::qWaitFor([&] { return !window->isVisible(); });
            dialogStillOpen = dialog.isVisible();
        }
        // Stands outside the condition so that exec() returns in the failing case as well.
        dialog.accept();
    });
    dialog.exec();

    QVERIFY(closedByEscape);
    QVERIFY(dialogStillOpen);
}

// Supplies main(), which creates the application object before the slots run. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestChmHelp)
#include "test_chmhelp.moc"
