/*
 * Tests the alarm's dialog without the alarm sequence around it: how it closes, asks for help,
 * holds back early input, remembers its geometry and gets its message. Most tests register a
 * callback with whenTakingInput or whenOnScreen and then call ShowModal(), which returns once the
 * callback has closed the dialog. The result is 2 for a plain closing and 3 when the program is to
 * end. The later tests look at the read that starts with the dialog's creation and runs on a
 * worker thread, so they wait for isMessageReady() or hold the reader back.
 */
#include "message/MessageFile.h"
#include "tests/ui/alarm/AlarmRig.h"
#include "ui/main/BalloonHint.h"
#include "ui/main/DigitLabel.h"

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

using Action = std::function<void(TXMsgDlg &)>;
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Files)

class TestTXMsgDlg final : public QObject
{
    Q_OBJECT

private slots:
    void closingPaths_data();
    void closingPaths();
    void helpRequests_data();
    void helpRequests();
    void firstSecondOnScreenHoldsInput_data();
    void firstSecondOnScreenHoldsInput();
    void quitKeyPressesTheEndButton_data();
    void quitKeyPressesTheEndButton();
    void caption_data();
    void caption();
    void fallbackText();
    void messageFile();
    void messageOnlyFromTheUsersFolder_data();
    void messageOnlyFromTheUsersFolder();
    void storedGeometry_data();
    void storedGeometry();
    void focusReturnsWhereItWas();
    void firstShowStartsAtTheTop_data();
    void firstShowStartsAtTheTop();
    void controlsAreNamedAndDescribed();
    void messageReadWithoutHoldingTheClock();
    void handedOverMessageLooksAsTheBoxsOwn_data();
    void handedOverMessageLooksAsTheBoxsOwn();
    void everyUnreadableFileShowsTheFallback_data();
    void everyUnreadableFileShowsTheFallback();
    void endWhileReadingALargeMessage();
    // Last: a quit request leaves the application's loops ending at once.
    void quitRequestEndsTheShow();
};

// OK, Space, Escape and the close box give 2, the end button and its letter give 3. On a button
// the letter E is enough, with or without Shift; in the text box it takes Alt.
void TestTXMsgDlg::closingPaths_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("result");

    QTest::newRow("OK clicked") << Action([](TXMsgDlg &d) {
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    }) << 2;
    QTest::newRow("Enter on OK") << Action([](TXMsgDlg &d) {
        QTest::keyClick(d.BtnOK, Qt::Key_Return);
    }) << 2;
    QTest::newRow("Space on OK") << Action([](TXMsgDlg &d) {
        QTest::keyClick(d.BtnOK, Qt::Key_Space);
    }) << 2;
    // Escape closes the dialog plainly even when the end button has the focus; it does not press
    // the focused button.
    QTest::newRow("Escape on the end button") << Action([](TXMsgDlg &d) {
        d.BitBtn1->setFocus();
        QTest::keyClick(d.BitBtn1, Qt::Key_Escape);
    }) << 2;
    QTest::newRow("close box") << Action([](TXMsgDlg &d) { d.close(); }) << 2;
    QTest::newRow("end button clicked")
        << Action([](TXMsgDlg &d) { QTest::mouseClick(d.BitBtn1, Qt::LeftButton); }) << 3;
    QTest::newRow("Enter on the end button") << Action([](TXMsgDlg &d) {
        d.BitBtn1->setFocus();
        QTest::keyClick(d.BitBtn1, Qt::Key_Return);
    }) << 3;
    QTest::newRow("E on OK") << Action([](TXMsgDlg &d) { QTest::keyClick(d.BtnOK, Qt::Key_E); })
                             << 3;
    QTest::newRow("shifted E on help") << Action([](TXMsgDlg &d) {
        d.Button2->setFocus();
        QTest::keyClick(d.Button2, Qt::Key_E, Qt::ShiftModifier);
    }) << 3;
    QTest::newRow("Alt+E in the text") << Action([](TXMsgDlg &d) {
        d.REd->setFocus();
        QTest::keyClick(d.REd, Qt::Key_E, Qt::AltModifier);
    }) << 3;
}

// Each way of closing must give its result, hide the dialog and store its geometry in the main
// window.
void TestTXMsgDlg::closingPaths()
{
    QFETCH(Action, action);
    QFETCH(int, result);
    AlarmRig rig;
    // A place and size of the test's own, so that the geometry stored on closing cannot match by
    // being left at its defaults.
    rig.XMsgDlg->move(123, 234);
    rig.XMsgDlg->resize(400, 200);
    // The callback comes when the dialog accepts input, past the first second in which keys and
    // clicks are held back.
    rig.whenTakingInput([&] {
        rig.XMsgDlg->activateWindow();
        // Keys reach the right control only in the active window, so the action waits for that.
        QTRY_VERIFY(rig.XMsgDlg->isActiveWindow());
        action(*rig.XMsgDlg);
    });
    QCOMPARE(rig.XMsgDlg->ShowModal(), result);
    QCOMPARE(rig.XMsgDlg->ModalResult(), result);
    QVERIFY(!rig.XMsgDlg->isVisible());
    // The geometry at the moment of closing is remembered in the main window.
    QCOMPARE(QRect(rig.XQ->dialogGeometry.MLeft,
                   rig.XQ->dialogGeometry.MTop,
                   rig.XQ->dialogGeometry.MWidth,
                   rig.XQ->dialogGeometry.MHeight),
             rig.XMsgDlg->frameGeometry());
    // None of the closing keys may also count as a request for help.
    QVERIFY(rig.help.requests.empty());
}

// The help button and its letter ask for context 0, F1 asks for 200 from any control tried here. A
// context of -1 marks the row in which no request may come.
void TestTXMsgDlg::helpRequests_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("context");

    QTest::newRow("help button") << Action([](TXMsgDlg &d) {
        QTest::mouseClick(d.Button2, Qt::LeftButton);
    }) << 0;
    QTest::newRow("H on OK") << Action([](TXMsgDlg &d) { QTest::keyClick(d.BtnOK, Qt::Key_H); })
                             << 0;
    QTest::newRow("Enter on help") << Action([](TXMsgDlg &d) {
        d.Button2->setFocus();
        QTest::keyClick(d.Button2, Qt::Key_Return);
    }) << 0;
    QTest::newRow("F1 on OK") << Action([](TXMsgDlg &d) { QTest::keyClick(d.BtnOK, Qt::Key_F1); })
                              << 200;
    QTest::newRow("F1 in the text") << Action([](TXMsgDlg &d) {
        d.REd->setFocus();
        QTest::keyClick(d.REd, Qt::Key_F1);
    }) << 200;
    // In the text box a letter without Alt is no shortcut, in contrast to the same key on a
    // button.
    QTest::newRow("H alone in the text does nothing") << Action([](TXMsgDlg &d) {
        d.REd->setFocus();
        QTest::keyClick(d.REd, Qt::Key_H);
    }) << -1;
}

// Asking for help must leave the dialog open, so the callback looks at it after the action and
// then closes it by OK, which gives the result 2 in every row.
void TestTXMsgDlg::helpRequests()
{
    QFETCH(Action, action);
    QFETCH(int, context);
    AlarmRig rig;
    bool stillOpen = false;
    rig.whenTakingInput([&] {
        rig.XMsgDlg->activateWindow();
        QTRY_VERIFY(rig.XMsgDlg->isActiveWindow());
        action(*rig.XMsgDlg);
        // Leaves time for a closing or a second request that comes late, which the checks would
        // otherwise miss.
        QTest::qWait(200);
        stillOpen = rig.XMsgDlg->isVisible();
        rig.XMsgDlg->BtnOK->click();
    });
    QCOMPARE(rig.XMsgDlg->ShowModal(), 2);
    QVERIFY(stillOpen);
    if (context < 0) {
        QVERIFY(rig.help.requests.empty());
    } else {
        QCOMPARE(rig.help.requests.size(), 1u);
        // The help file is looked for in the rig's folder, under its full path.
        QCOMPARE(rig.help.requests[0].first, rig.folder.filePath("XQTM.chm"));
        QCOMPARE(rig.help.requests[0].second, context);
    }
}

// Rows with held set are swallowed in the first second. Alt+E and the close box act at once, while
// Ctrl+Q is held like the plain keys.
void TestTXMsgDlg::firstSecondOnScreenHoldsInput_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("held");
    // The show's result once the action acts; 0: help is asked for and the dialog stays open.
    QTest::addColumn<int>("result");

    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return Action([k, modifiers](TXMsgDlg &d) { QTest::keyClick(d.BtnOK, k, modifiers); });
    };
    // Through the window, as the window system delivers a click.
    const auto click = [](QPushButton *TXMsgDlg::*button) {
        // The table is built before any dialog exists, so the row keeps a pointer to the member
        // and looks the button up in the dialog it is given.
        return Action([button](TXMsgDlg &d) {
            QPushButton *b = d.*button;
            QTest::mouseClick(
                d.windowHandle(), Qt::LeftButton, {}, b->mapTo(&d, b->rect().center()));
        });
    };
    QTest::newRow("Enter") << key(Qt::Key_Return) << true << 2;
    QTest::newRow("Space") << key(Qt::Key_Space) << true << 2;
    QTest::newRow("Escape") << key(Qt::Key_Escape) << true << 2;
    QTest::newRow("E") << key(Qt::Key_E) << true << 3;
    QTest::newRow("H") << key(Qt::Key_H) << true << 0;
    QTest::newRow("Ctrl+Q") << key(Qt::Key_Q, Qt::ControlModifier) << true << 3;
    QTest::newRow("OK clicked") << click(&TXMsgDlg::BtnOK) << true << 2;
    QTest::newRow("end button clicked") << click(&TXMsgDlg::BitBtn1) << true << 3;
    QTest::newRow("help clicked") << click(&TXMsgDlg::Button2) << true << 0;
    QTest::newRow("Alt+E") << key(Qt::Key_E, Qt::AltModifier) << false << 3;
    QTest::newRow("close box") << Action([](TXMsgDlg &d) { d.close(); }) << false << 2;
}

// Keys and clicks meant for another window, arriving as the dialog comes up, do nothing for the
// dialog's first second on the screen; from then on they act as always.
void TestTXMsgDlg::firstSecondOnScreenHoldsInput()
{
    QFETCH(Action, action);
    QFETCH(bool, held);
    QFETCH(int, result);
    AlarmRig rig;
    QStringList seen;
    // whenOnScreen runs its callback at the start of the held second; whenTakingInput would come
    // too late for this test.
    rig.whenOnScreen([&] {
        TXMsgDlg &d = *rig.XMsgDlg;
        d.activateWindow();
        QTRY_VERIFY(d.isActiveWindow());
        // The action runs three times for a held row: at once, 1 ms before the hold ends, and at
        // the moment it ends. The first two must do nothing.
        action(d);
        // An action that is not held has closed the dialog already, and the result of ShowModal()
        // is all there is to check.
        if (!held)
            return;
        rig.clock.advance(TypingGuard::HoldMs - 1);
        action(d);
        // The focus is looked at too, because a swallowed click on another button could still have
        // moved it away from OK.
        seen << (d.isVisible() ? "open" : "closed")
             << QString::number(static_cast<int>(rig.help.requests.size()))
             << (QApplication::focusWidget() == d.BtnOK ? "on OK" : "focus moved");
        rig.clock.advance(1);
        action(d);
        // A help request leaves the dialog open, so the callback has to close it, and the show
        // then ends with 2 in place of the row's 0.
        if (result == 0) {
            seen << QString::number(static_cast<int>(rig.help.requests.size()));
            d.BtnOK->click();
        }
    });
    QCOMPARE(rig.XMsgDlg->ShowModal(), result == 0 ? 2 : result);
    if (held) {
        // For the H row this becomes open, 0, on OK, 1: no request from the two held keys and a
        // single one from the third.
        QStringList expected{"open", "0", "on OK"};
        if (result == 0)
            expected << "1";
        QCOMPARE(seen, expected);
    }
}

void TestTXMsgDlg::quitKeyPressesTheEndButton_data()
{
    // The column holds object names, by which findChild looks up the control in the dialog.
    QTest::addColumn<QString>("focus");
    QTest::newRow("on OK") << "BtnOK";
    QTest::newRow("on help") << "Button2";
    QTest::newRow("in the text") << "REd";
}

// Ctrl+Q, the desktop's key for quitting, ends the program as the end button does, from every
// control, with the geometry remembered.
void TestTXMsgDlg::quitKeyPressesTheEndButton()
{
    QFETCH(QString, focus);
    AlarmRig rig;
    // A position of its own for this test, to tell a stored geometry from one that was never
    // written.
    rig.XMsgDlg->move(111, 122);
    rig.whenTakingInput([&] {
        rig.XMsgDlg->activateWindow();
        QTRY_VERIFY(rig.XMsgDlg->isActiveWindow());
        auto *control = rig.XMsgDlg->findChild<QWidget *>(focus);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Q, Qt::ControlModifier);
    });
    // The same result as the end button's 3 in the tables above, so callers need not tell the key
    // from the button.
    QCOMPARE(rig.XMsgDlg->ShowModal(), TXMsgDlg::ResultAbort);
    QCOMPARE(rig.XQ->dialogGeometry.MLeft, rig.XMsgDlg->frameGeometry().left());
    QCOMPARE(rig.XQ->dialogGeometry.MTop, rig.XMsgDlg->frameGeometry().top());
    QVERIFY(rig.help.requests.empty());
}

void TestTXMsgDlg::caption_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("caption");
    QTest::newRow("plain") << QStringList{"7", "5", "0"} << "7 時 5 分 0 秒のお知らせ";
    QTest::newRow("as typed") << QStringList{"07", "05", "00"} << "07 時 05 分 00 秒のお知らせ";
}

// The caption is built from the text of the main window's three alarm fields when the dialog is
// shown. It takes the text and not the number, so "07" keeps its zero.
void TestTXMsgDlg::caption()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, caption);
    AlarmRig rig;
    rig.XQ->EdAH->setText(fields[0]);
    rig.XQ->EdAM->setText(fields[1]);
    rig.XQ->EdAS->setText(fields[2]);
    QString shown;
    rig.whenTakingInput([&] {
        shown = rig.XMsgDlg->windowTitle();
        rig.XMsgDlg->BtnOK->click();
    });
    rig.XMsgDlg->ShowModal();
    QCOMPARE(shown, caption);
}

// A Data.rtf that cannot be read is no error for the user to confirm: the dialog shows a text of
// its own that says so, with its main words bold and selected.
void TestTXMsgDlg::fallbackText()
{
    AlarmRig rig(Files{{"Data.rtf/inside", "a folder, not a file"}});
    const QString expected = QStringLiteral(
        "∞∞∞∞∞∞∞∞∞∞∞∞∞∞∞∞\n  時間ですよ！\n∞∞∞∞∞∞∞∞∞∞∞∞∞∞∞∞\n Data.rtf が読めませんでした。");
    QCOMPARE(rig.XMsgDlg->REd->toPlainText(), expected);
    const QTextCursor selection = rig.XMsgDlg->REd->textCursor();
    QCOMPARE(selection.selectedText(), "時間ですよ！");
    QVERIFY(selection.charFormat().font().bold());
    // The first line must not be bold. Without this check a text that is bold throughout would
    // pass.
    QVERIFY(
        !rig.XMsgDlg->REd->document()->firstBlock().begin().fragment().charFormat().font().bold());
    // The failure is told in the text alone, with no message box.
    QVERIFY(rig.boxes.shown.empty());
}

// Trimming drops the empty paragraph that the closing paragraph mark can leave, so the check is
// about the words alone.
void TestTXMsgDlg::messageFile()
{
    AlarmRig rig(Files{{"Data.rtf", "{\\rtf1\\ansi {\\b Wake} up\\par}"}});
    QCOMPARE(rig.XMsgDlg->REd->toPlainText().trimmed(), "Wake up");
}

void TestTXMsgDlg::messageOnlyFromTheUsersFolder_data()
{
    QTest::addColumn<QByteArray>("folder"); // the name of the user's folder; empty for none
    QTest::addColumn<QString>("text");

    QTest::newRow("the user's folder, whatever the working folder")
        << QByteArray("mine") << QStringLiteral("Wake up");
    QTest::newRow("a folder name that is not UTF-8")
        << QByteArray("ren\xe9") << QStringLiteral("Wake up");
    QTest::newRow("no folder: the fallback, not the working folder's message")
        << QByteArray() << MessageFile::fallbackText();
}

// The message is read by its full path in the user's folder. A folder that could not be made
// leaves the fallback, never the message of the folder the program was started in.
void TestTXMsgDlg::messageOnlyFromTheUsersFolder()
{
    QFETCH(QByteArray, folder);
    QFETCH(QString, text);

    QTemporaryDir base;
    const QByteArray root = QFile::encodeName(base.path());
    // The folder and the file are made with system calls on bytes, since a name that is not UTF-8
    // would not survive the way through a QString.
    const auto writeMessage = [](const QByteArray &dir, const QByteArray &rtf) {
        QVERIFY(::mkdir(dir.constData(), 0700) == 0);
        const QByteArray path = dir + "/Data.rtf";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, rtf.constData(), static_cast<std::size_t>(rtf.size())),
                 static_cast<ssize_t>(rtf.size()));
        ::close(fd);
    };
    // A message that can be read perfectly well lies in the working folder. A path relative to
    // that folder would find it and show the wrong text.
    writeMessage(root + "/started-here", "{\\rtf1\\ansi A stranger's message\\par}");
    if (!folder.isEmpty())
        writeMessage(root + "/" + folder, "{\\rtf1\\ansi Wake up\\par}");
    const QString before = QDir::currentPath();
    // Runs on each way out, including a failed check. The working folder is changed back first, so
    // the process does not stand in the tree that is being removed.
    const auto back = qScopeGuard([&before, &base] {
        QDir::setCurrent(before);
        removeTree(base.path());
    });
    QVERIFY(::chdir((root + "/started-here").constData()) == 0);

    FakeClock clock;
    FakeBoxes boxes;
    FakeScreens screens;
    FakeHelp help;
    TXQ XQ({clock, boxes, screens, help}, {"日", "月", "火", "水", "木", "金", "土"});
    // With the window's own timer stopped, no tick comes in that the test did not ask for.
    XQ.XTimer->stop();
    // The first path is the temporary root, the second the user's folder. An empty second path
    // says that there is none.
    XQ.FormCreate(root.toStdString(),
                  folder.isEmpty() ? std::string() : (root + "/" + folder).toStdString());
    TXMsgDlg XMsgDlg(XQ, help, clock);
    XMsgDlg.FormCreate();
    // The read begun by the dialog goes on beside the test, so the text can be compared only once
    // the message is ready.
    QTRY_VERIFY_WITH_TIMEOUT(XMsgDlg.isMessageReady(), AlarmRig::MessageWaitMs);
    // The fallback text has CR LF line ends while the text box gives plain line feeds, so both
    // sides are brought to the same form.
    QCOMPARE(XMsgDlg.REd->toPlainText().trimmed(), text.replace("\r\n", "\n").trimmed());
}

// The height decides whether a geometry counts as stored: with M_H at 0 or below, the stored width
// of 500 is ignored as well. With a positive height the values apply, and a side under 100 is
// raised to 100.
void TestTXMsgDlg::storedGeometry_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QSize>("size");

    QTest::newRow("none stored keeps the laid-out size")
        << QByteArray("[XQ]\r\nM_H=0\r\nM_W=500\r\n") << QSize(312, 122);
    QTest::newRow("negative height keeps the laid-out size")
        << QByteArray("[XQ]\r\nM_H=-5\r\nM_W=500\r\n") << QSize(312, 122);
    QTest::newRow("stored size applies")
        << QByteArray("[XQ]\r\nM_T=100\r\nM_L=200\r\nM_H=150\r\nM_W=400\r\n") << QSize(400, 150);
    QTest::newRow("width 0 is raised to 100")
        << QByteArray("[XQ]\r\nM_H=150\r\nM_W=0\r\n") << QSize(100, 150);
    QTest::newRow("tiny height is raised to 100")
        << QByteArray("[XQ]\r\nM_H=3\r\nM_W=300\r\n") << QSize(300, 100);
}

void TestTXMsgDlg::storedGeometry()
{
    QFETCH(QByteArray, ini);
    QFETCH(QSize, size);
    AlarmRig rig(Files{{"XQTM.ini", ini}});
    QCOMPARE(rig.XMsgDlg->size(), size);
    // The position is stored only along with a valid height; in the other rows there is nothing to
    // compare it with.
    if (rig.XQ->dialogGeometry.MHeight > 0) {
        QCOMPARE(rig.XMsgDlg->y(), rig.XQ->dialogGeometry.MTop);
        QCOMPARE(rig.XMsgDlg->x(), rig.XQ->dialogGeometry.MLeft);
    }
    // The lower limit of 100 by 100 belongs to the dialog, not to the reading of the settings, so
    // it also holds for a later resize.
    rig.XMsgDlg->resize(10, 10);
    QCOMPARE(rig.XMsgDlg->size(), QSize(100, 100));
}

// The first show puts the focus on OK. A later one gives it back to the control that had it when
// the dialog was last closed, here the help button.
void TestTXMsgDlg::focusReturnsWhereItWas()
{
    AlarmRig rig;
    QWidget *first = nullptr;
    rig.whenTakingInput([&] {
        rig.XMsgDlg->activateWindow();
        QTRY_VERIFY(rig.XMsgDlg->isActiveWindow());
        first = QApplication::focusWidget();
        rig.XMsgDlg->Button2->setFocus();
        rig.XMsgDlg->close();
    });
    rig.XMsgDlg->ShowModal();
    QCOMPARE(first, rig.XMsgDlg->BtnOK);

    QWidget *second = nullptr;
    rig.whenTakingInput([&] {
        rig.XMsgDlg->activateWindow();
        QTRY_VERIFY(rig.XMsgDlg->isActiveWindow());
        second = QApplication::focusWidget();
        rig.XMsgDlg->close();
    });
    rig.XMsgDlg->ShowModal();
    QCOMPARE(second, rig.XMsgDlg->Button2);
}

// Both rows need a text taller than the box: one through its 30 lines, the other through the
// smallest dialog size, where the selected words are out of sight at the top position.
void TestTXMsgDlg::firstShowStartsAtTheTop_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("selected");

    QByteArray lines = "{\\rtf1\\ansi ";
    for (int i = 1; i <= 30; ++i)
        lines += "Line " + QByteArray::number(i) + "\\par ";
    lines += "}";
    QTest::newRow("a message of 30 lines") << Files{{"Data.rtf", lines}} << "";
    // In the smallest dialog the fallback's bold words lie below the first visible lines.
    QTest::newRow("the fallback in the smallest dialog")
        << Files{{"XQTM.ini", "[XQ]\r\nM_T=50\r\nM_L=50\r\nM_H=100\r\nM_W=100\r\n"}}
        << "時間ですよ！";
}

// The first show starts at the top even if the selection lies further down, and a later show
// leaves scrolling and selection as the user left them.
void TestTXMsgDlg::firstShowStartsAtTheTop()
{
    QFETCH(Files, files);
    QFETCH(QString, selected);
    AlarmRig rig(files);
    QTextEdit *text = rig.XMsgDlg->REd;
    const QString firstLine = text->document()->firstBlock().text();
    // No scroll position is negative, so -1 remains only if the callback never got as far as
    // reading it.
    int shownAt = -1;
    QString topLine;
    int userAt = -1;
    rig.whenTakingInput([&] {
        // The scroll range exists only after the text has been laid out for the shown window;
        // before that the value 0 would prove nothing.
        QTRY_VERIFY(text->verticalScrollBar()->maximum() > 0);
        shownAt = text->verticalScrollBar()->value();
        // Asks which text lies at the upper left corner, to confirm by the text itself that the
        // scroll value 0 is the top.
        topLine = text->cursorForPosition(QPoint(1, 1)).block().text();
        // The user scrolls and selects before closing.
        text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum() / 2);
        userAt = text->verticalScrollBar()->value();
        QTextCursor cursor(text->document());
        // A new cursor stands at position 0, so keeping the anchor there selects the first three
        // characters.
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
        // Setting the cursor scrolls to make it visible, which would take the text back to the
        // top, so the position is set again afterwards.
        text->verticalScrollBar()->setValue(userAt);
        rig.XMsgDlg->BtnOK->click();
    });
    // The selection is in place before the first show, so it is not the showing that makes it.
    QCOMPARE(text->textCursor().selectedText(), selected);
    if (selected.isEmpty())
        QCOMPARE(text->textCursor().position(), 0);
    rig.XMsgDlg->ShowModal();
    QCOMPARE(shownAt, 0);
    QCOMPARE(topLine, firstLine);

    // A later alarm keeps what the user left.
    int againAt = -1;
    QString againSelected;
    rig.whenTakingInput([&] {
        // Gives a scroll that comes late, after the dialog has appeared, the time to spoil the
        // position before it is read.
        QTest::qWait(50);
        againAt = text->verticalScrollBar()->value();
        againSelected = text->textCursor().selectedText();
        rig.XMsgDlg->BtnOK->click();
    });
    rig.XMsgDlg->ShowModal();
    // Had the user's position been 0, a dialog that starts at the top each time would pass the
    // next check.
    QVERIFY(userAt > 0);
    QCOMPARE(againAt, userAt);
    QCOMPARE(againSelected, firstLine.left(3));
}

// For assistive technology each control that takes the focus needs a name, and its description
// must be the text of its balloon hint.
void TestTXMsgDlg::controlsAreNamedAndDescribed()
{
    AlarmRig rig;
    TXMsgDlg &dialog = *rig.XMsgDlg;
    int reached = 0;
    for (QWidget *w : dialog.findChildren<QWidget *>()) {
        // Left out are widgets without focus, inner parts to which their parent hands the focus
        // on, hidden widgets and those of other windows.
        if (w->focusPolicy() == Qt::NoFocus || w->parentWidget()->focusProxy() == w
            || !w->isVisibleTo(&dialog) || w->window() != &dialog)
            continue;
        ++reached;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        QVERIFY(a);
        QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(w->objectName()));
        QCOMPARE(a->text(QAccessible::Description), rig.XQ->BalloonHint1->hint(w));
    }
    // The count guards the loop: if the conditions above left out too much, the checks inside
    // would pass without looking at anything.
    QCOMPARE(reached, 4); // the three buttons and the text box
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.BtnOK)->text(QAccessible::Description),
             "閉じる");
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.REd)->text(QAccessible::Description),
             "Data.rtf のデータ");
}

// The message is read while the clock ticks: a tick that comes after the start, before the
// message of several megabytes can have been read, finds it still being read.
void TestTXMsgDlg::messageReadWithoutHoldingTheClock()
{
    // The real file reader is passed in, and the test goes on while it works through 8 MiB.
    AlarmRig rig(Files{{"Data.rtf", largeMessage(8 * 1024 * 1024)}}, TXMsgDlg::fileReader());
    QStringList seen;
    // Queued now, so it runs at the first turn of the event loop below. The clock starts at second
    // 0 and this tick takes it to 1.
    QTimer::singleShot(0, rig.XQ.get(), [&] {
        rig.tick();
        seen << QStringLiteral("tick to %1 while %2")
                    .arg(rig.XQ->TSS->text(), rig.XMsgDlg->isMessageReady() ? "ready" : "reading");
    });
    connect(rig.XMsgDlg.get(), &TXMsgDlg::messageReady, this, [&] { seen << "ready"; });
    QTRY_VERIFY_WITH_TIMEOUT(rig.XMsgDlg->isMessageReady(), AlarmRig::MessageWaitMs);
    // The order shows that the tick did not wait: it came and went before the message was
    // announced as ready.
    QCOMPARE(seen, (QStringList{"tick to 1 while reading", "ready"}));

    const QTextDocument &doc = *rig.XMsgDlg->REd->document();
    // The first and the last paragraph together show that the document arrived whole.
    QCOMPARE(doc.firstBlock().text(), "Paragraph 1 of the message, with bold words.");
    QCOMPARE(doc.lastBlock().text(), "The end.");
    // A message that was read leaves the cursor at the start and selects nothing; only the
    // fallback has a selection.
    QCOMPARE(rig.XMsgDlg->REd->textCursor().position(), 0);
    QVERIFY(!rig.XMsgDlg->REd->textCursor().hasSelection());
}

void TestTXMsgDlg::handedOverMessageLooksAsTheBoxsOwn_data()
{
    QTest::addColumn<QByteArray>("message");

    // A picture 900 pixels wide, made here and saved as PNG in memory. RTF carries pictures as
    // hexadecimal digits, so its bytes go into the message through toHex().
    QImage wide(QSize(900, 30), QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");

    QTest::newRow("plain text in the box's font")
        << QByteArray("\xEF\xBB\xBFWake up, it is time.\nお茶の時間");
    QTest::newRow("fonts, sizes, colours, alignment")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}"
                      "\\qc\\f0\\fs40 {\\b\\cf1 Tea} time\\par\\pard\\fs20 left}");
    QTest::newRow("a picture wider than the box")
        << "{\\rtf1\\ansi above\\par{\\pict\\pngblip " + png.toHex() + "}\\par below}";
    QTest::newRow("a table") << QByteArray(
        "{\\rtf1\\ansi\\trowd\\cellx1500\\cellx3000\\intbl a\\cell b\\cell\\row"
        "\\pard after}");
    // Replacing each pair of the 60 letters gives "w " 30 times: a long line with places at which
    // it can wrap.
    QTest::newRow("a line longer than the box")
        << "\xEF\xBB\xBF" + QByteArray(60, 'w').replace("ww", "w ");
}

// The document read on the worker and handed to the text box shows as the box's own document
// showed the message copied into it.
void TestTXMsgDlg::handedOverMessageLooksAsTheBoxsOwn()
{
    QFETCH(QByteArray, message);
    AlarmRig rig(Files{{"Data.rtf", message}});
    // The message copied into the box's own document, as it was before the worker read it.
    TXMsgDlg copied(*rig.XQ, rig.help, rig.clock, [](const std::string &, std::stop_token) {
        return std::unique_ptr<QTextDocument>();
    });
    copied.FormCreate();
    // The load has to wait until this dialog is done with its own reading, which would otherwise
    // still put its text into the box afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(copied.isMessageReady(), AlarmRig::MessageWaitMs);
    QVERIFY(MessageFile::load(QFile::encodeName(rig.folder.filePath("Data.rtf")).toStdString(),
                              *copied.REd->document()));
    // Puts the cursor at the start without a selection, as the handed-over message has it; a
    // selection would be drawn in the picture.
    copied.REd->setTextCursor(QTextCursor(copied.REd->document()));

    const auto shown = [&rig](TXMsgDlg &dialog) {
        QImage image;
        // Both dialogs get the same size, as a different width would wrap the text differently and
        // make the pictures differ.
        dialog.resize(300, 200);
        QTimer::singleShot(0, &dialog, [&] {
            QTRY_VERIFY(dialog.isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            image = dialog.REd->grab().toImage();
            // Moves the clock past the held second before OK is clicked.
            rig.clock.advance(TypingGuard::HoldMs);
            dialog.BtnOK->click();
        });
        dialog.ShowModal();
        return image;
    };
    const QImage handedOver = shown(*rig.XMsgDlg);
    // Two null images compare as equal, so the picture must be shown to exist before the
    // comparison means anything.
    QVERIFY(!handedOver.isNull());
    QCOMPARE(handedOver, shown(copied));
}

void TestTXMsgDlg::everyUnreadableFileShowsTheFallback_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("named pipe") << "named pipe";
    QTest::newRow("too large") << "too large";
    QTest::newRow("read by neither reader") << "binary";
}

// However the file cannot be read, the dialog has the fallback with its bold words selected, as
// when the file was read before the window came.
void TestTXMsgDlg::everyUnreadableFileShowsTheFallback()
{
    QFETCH(QString, kind);
    HeldReader held;
    // The reader is held so that the test can put its kind of file into the rig's folder after the
    // rig has made it and before anything reads it.
    AlarmRig rig(Files{}, held.reader());
    const QString path = rig.folder.filePath("Data.rtf");
    if (kind == "folder") {
        QVERIFY(QDir(rig.folder.path()).mkdir("Data.rtf"));
    } else if (kind == "named pipe") {
        // Opening a named pipe for reading normally waits for a writer, and there is none here.
        // The message can become ready only if the reader does not wait for one.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "too large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte above the limit. Resizing gives the file its size without writing that much
        // data.
        QVERIFY(file.resize(MessageFile::maxFileSize + 1));
    } else if (kind == "binary") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because of the zero bytes inside: 8 + 4 + 4 = 16. The content is the
        // start of a PNG file, which is neither RTF nor text.
        QVERIFY(file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)) == 16);
    }
    // The file is in place and the dialog still has no message, so what it shows later comes from
    // this very file.
    QVERIFY(!rig.XMsgDlg->isMessageReady());
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(rig.XMsgDlg->isMessageReady(), AlarmRig::MessageWaitMs);

    QCOMPARE(rig.XMsgDlg->REd->toPlainText(), MessageFile::fallbackText().replace("\r\n", "\n"));
    const QTextCursor selection = rig.XMsgDlg->REd->textCursor();
    QCOMPARE(selection.selectedText(), MessageFile::fallbackBoldText());
    QVERIFY(selection.charFormat().font().bold());
    QVERIFY(!held.waitedInVain());
}

// The program ends while the file reader is in the middle of a large message: the dialog goes
// with the read stopped, not finished.
void TestTXMsgDlg::endWhileReadingALargeMessage()
{
    // These flags are written on the reader's thread and read by the test, hence atomic. They
    // stand outside the block because the reader may use them until the rig is destroyed.
    std::atomic<bool> started = false;
    std::atomic<bool> sawStop = false;
    std::atomic<bool> gaveDocument = false;
    {
        AlarmRig rig(Files{{"Data.rtf", largeMessage(8 * 1024 * 1024)}},
                     [&](const std::string &path, std::stop_token stop) {
                         started = true;
                         // Wraps the real reader, so that its start and its way of ending can be
                         // seen from outside.
                         std::unique_ptr<QTextDocument> doc = TXMsgDlg::fileReader()(path, stop);
                         sawStop = stop.stop_requested();
                         gaveDocument = doc != nullptr;
                         return doc;
                     });
        // Without this wait the rig could be gone before the reader was called, and nothing would
        // have been interrupted.
        QTRY_VERIFY_WITH_TIMEOUT(started, AlarmRig::MessageWaitMs);
        QVERIFY(!rig.XMsgDlg->isMessageReady());
    }
    // Leaving the block destroyed the dialog, which asked the reader to stop and waited for its
    // return. These checks depend on that wait, as the flags are set at the reader's end.
    QVERIFY(sawStop);
    // A stopped read returns no document, not the part read so far.
    QVERIFY(!gaveDocument);
}

// An exit request to the application ends ShowModal() with 2, like a plain closing, but without
// storing the geometry.
void TestTXMsgDlg::quitRequestEndsTheShow()
{
    AlarmRig rig;
    // A value no real closing would store here, so that finding it again shows that the geometry
    // was not written.
    rig.XQ->dialogGeometry.MTop = -777;
    rig.whenTakingInput([] { QCoreApplication::exit(0); });
    QCOMPARE(rig.XMsgDlg->ShowModal(), 2);
    QVERIFY(!rig.XMsgDlg->isVisible());
    QCOMPARE(rig.XQ->dialogGeometry.MTop, -777); // no close query
}

QTEST_MAIN(TestTXMsgDlg)
#include "test_txmsgdlg.moc"
