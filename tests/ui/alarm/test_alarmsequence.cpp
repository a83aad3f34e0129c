/*
 * Runs the alarm from the alarm second to the end of its dialog and compares what reached the
 * player, the beeper, the file opener and the notifications. A typical test builds an AlarmRig on
 * a folder of files, brings it to the alarm second with armAndReachAlarm, registers a callback
 * with whenShown and calls rig.tick(). That tick returns after the dialog has closed, so the
 * callback must be registered first and must close the dialog itself. What the callback sees is
 * kept in locals and compared after the tick. The later tests hold the message back with
 * HeldReader to look at the wait before the dialog.
 */
#include "platform/notifications/DBusNotifications.h"
#include "tests/platform/notifications/FakeNotificationServer.h"
#include "tests/ui/alarm/AlarmRig.h"
#include "ui/main/DigitLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

namespace {

// The length is given because the text holds zero bytes: 4 + 4 + 8 = 16. Built from the bare
// literal, the array would end at the first zero, after 5 bytes.
const QByteArray Wav("RIFF\x24\x00\x00\x00WAVEfmt ", 16);

} // namespace

using Action = std::function<void(TXQ &)>;
// QFETCH takes its values out of a QVariant, so a type used as a table column must be known to the
// meta-type system.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Files)

class TestAlarmSequence final : public QObject
{
    Q_OBJECT

private slots:
    void withoutSoundBeepsThenShowsTheDialog();
    void withSoundPlaysOnceAndStopsWithTheDialog();
    void endButtonClosesTheProgram();
    void namesReachTheOpenerAndThePlayerAsBytes_data();
    void namesReachTheOpenerAndThePlayerAsBytes();
    void failedOpenBeepsOnceThenBeepsAtTheAlarmTick();
    void stopInTheAlarmSecond();
    void redoInTheAlarmSecond();
    void secondAlarmReusesTheDialog();
    void noticeWhileTheDialogIsShown_data();
    void noticeWhileTheDialogIsShown();
    void oneNoticeHoweverOftenTheDialogIsShown();
    void pickedNoticeBringsTheDialogForward();
    void desktopNotificationServer_data();
    void desktopNotificationServer();
    void alarmBeforeTheMessageIsReady_data();
    void alarmBeforeTheMessageIsReady();
    void mainWindowHeldWhileTheAlarmWaits_data();
    void mainWindowHeldWhileTheAlarmWaits();
    void quitWhileTheAlarmWaitsForTheMessage();
};

// With no sound file in the folder the beep marks the alarm second itself, while the double-click
// file and the dialog belong to the tick after it.
void TestAlarmSequence::withoutSoundBeepsThenShowsTheDialog()
{
    // The name is full of characters a shell would act on. It has to come out of the opener
    // unchanged, so a path that went through a command line would fail the comparison below.
    const QString name = QStringLiteral("メモ $(touch x) `y`; \"z\".txt");
    AlarmRig rig(Files{{QStringLiteral("ダブルクリック/") + name, "note"}});
    QVERIFY(!rig.XQ->UseSound);
    rig.XQ->show();
    armAndReachAlarm(rig);
    QCOMPARE(rig.beep.beeps, 1);
    // Nothing is opened in the alarm second; the file's turn comes with the next tick.
    QVERIFY(rig.opener.opened.empty());

    QStringList insideDialog;
    rig.whenShown([&] {
        // Copying the opener's list from inside the dialog shows that the file was opened before
        // the dialog came up, not after it was closed.
        for (const std::string &path : rig.opener.opened)
            insideDialog << QString::fromStdString(path);
        QVERIFY(!rig.XQ->isEnabled() || rig.XMsgDlg->isModal());
        rig.tick(); // the clock keeps running inside the dialog
        insideDialog << QString::number(static_cast<int>(rig.XQ->engine().TimerST));
        insideDialog << rig.XQ->TSS->text();
        rig.XMsgDlg->BtnOK->click();
    });
    rig.tick();

    // The clock reads 3 because the alarm came at second 1, the tick that shows the dialog made it
    // 2 and the tick inside the dialog made it 3.
    QCOMPARE(
        insideDialog,
        (QStringList{rig.folder.filePath(QStringLiteral("ダブルクリック/") + name), "0", "3"}));
    QVERIFY(rig.player.calls.isEmpty());
    // Still the one beep of the alarm second: neither the dialog nor the ticks after it add
    // another.
    QCOMPARE(rig.beep.beeps, 1);
    // Redo: unlocked, refilled, BtnStart enabled.
    QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stIni);
    QVERIFY(rig.XQ->BtnStart->isEnabled());
    QVERIFY(rig.XQ->EdBS->isEnabled());
    QCOMPARE(rig.XQ->EdBS->text(), "1");
    QVERIFY(rig.XQ->isVisible());
}

// A sound file takes the place of the beep. The player is opened and started by the time the
// dialog shows, and closing the dialog closes the player even when the sound has already ended.
void TestAlarmSequence::withSoundPlaysOnceAndStopsWithTheDialog()
{
    AlarmRig rig(Files{{"alarm.wav", Wav}});
    QVERIFY(rig.XQ->UseSound);
    // The player's file name is a byte string, so the expected path is encoded to bytes as well
    // before the two are compared.
    QCOMPARE(QByteArray::fromStdString(rig.player.fileName),
             QFile::encodeName(rig.folder.filePath("alarm.wav")));
    armAndReachAlarm(rig);
    QCOMPARE(rig.beep.beeps, 0);

    QStringList callsInside;
    rig.whenShown([&] {
        callsInside = rig.player.calls;
        emit rig.player.notify(); // the end of the sound closes the player
        rig.XMsgDlg->BtnOK->click();
    });
    rig.tick();
    QCOMPARE(callsInside, (QStringList{"open", "play"}));
    // The first close answers notify(), the second comes with the end of the dialog. A player
    // therefore has to accept a close when it is closed already.
    QCOMPARE(rig.player.calls, (QStringList{"open", "play", "close", "close"}));
    // A sound that played to its end leaves sound switched on for the next alarm, unlike a failed
    // open.
    QVERIFY(rig.XQ->UseSound);
}

// The dialog's end button stops the sound and closes the main window too. There is one close here,
// as the sound did not end by itself first.
void TestAlarmSequence::endButtonClosesTheProgram()
{
    AlarmRig rig(Files{{"alarm.wav", Wav}});
    rig.XQ->show();
    armAndReachAlarm(rig);
    rig.whenShown([&] { rig.XMsgDlg->BitBtn1->click(); });
    rig.tick();
    QCOMPARE(rig.player.calls, (QStringList{"open", "play", "close"}));
    QVERIFY(!rig.XQ->isVisible());
    // A height above 0 is the sign that a geometry was stored; 0 counts as none when the settings
    // are read.
    QVERIFY(rig.XQ->dialogGeometry.MHeight > 0);
}

// The Latin-1 and Shift_JIS names are not valid UTF-8, so a name that went through a QString on
// its way would come back with other bytes.
void TestAlarmSequence::namesReachTheOpenerAndThePlayerAsBytes_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("sound");
    QTest::newRow("UTF-8") << QStringLiteral("メモ.txt").toUtf8()
                           << QStringLiteral("目覚まし.wav").toUtf8();
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.txt") << QByteArray("r\xe9veil.wav");
    QTest::newRow("Shift_JIS") << QByteArray("\x83\x81\x83\x82.txt")
                               << QByteArray("\x96\xda\x8a\x6f\x82\xdc\x82\xb5.wav");
}

// The double-click file and the sound file reach the desktop and the player with the bytes the
// folder lists.
void TestAlarmSequence::namesReachTheOpenerAndThePlayerAsBytes()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, sound);
    // RawFiles takes the names as bytes, which Files could not carry for these rows. The weekday
    // names are passed just to reach that third parameter.
    AlarmRig rig({},
                 {"日", "月", "火", "水", "木", "金", "土"},
                 RawFiles{{"ダブルクリック/" + document, "note"}, {sound, Wav}});
    QVERIFY(rig.XQ->UseSound);
    // Only the folder's own path is encoded; the file name is appended as raw bytes, because
    // encoding it again would hide the very change this test looks for.
    QCOMPARE(QByteArray::fromStdString(rig.player.fileName),
             QFile::encodeName(rig.folder.path()) + '/' + sound);
    armAndReachAlarm(rig);
    rig.whenShown([&] { rig.XMsgDlg->BtnOK->click(); });
    rig.tick();
    QCOMPARE(rig.opener.opened.size(), 1u);
    // The path mixes encodings in two of the rows: the subfolder's name is UTF-8, the document's
    // name is whatever the row gives.
    QCOMPARE(QByteArray::fromStdString(rig.opener.opened.front()),
             QFile::encodeName(rig.folder.path()) + "/ダブルクリック/" + document);
}

// A sound that cannot be opened is found out at the tick after the alarm second. That tick beeps
// in its place and switches sound off, so the next alarm beeps in its alarm second like one
// without a sound file.
void TestAlarmSequence::failedOpenBeepsOnceThenBeepsAtTheAlarmTick()
{
    // The entry makes old.wav a folder, so a sound name is listed although there is no sound to
    // play.
    AlarmRig rig(Files{{"old.wav/inside", "a folder"}});
    rig.player.opens = false;
    armAndReachAlarm(rig);
    // Sound is still on at this point, so the alarm second stays silent and leaves the noise to
    // the player.
    QCOMPARE(rig.beep.beeps, 0);
    rig.whenShown([&] { rig.XMsgDlg->BtnOK->click(); });
    rig.tick();
    QCOMPARE(rig.beep.beeps, 1);
    QVERIFY(!rig.XQ->UseSound);

    armAndReachAlarm(rig);
    // The count goes from 1 to 2 in the alarm second and then stays there, because with sound off
    // the following tick has no failed open to beep for.
    QCOMPARE(rig.beep.beeps, 2);
    rig.whenShown([&] { rig.XMsgDlg->BtnOK->click(); });
    rig.tick();
    QCOMPARE(rig.beep.beeps, 2);
    // One open for two alarms: after the failure the player is not tried again.
    QCOMPARE(rig.player.calls, QStringList{"open"});
}

// Stopping between the alarm second and the next tick cancels what that tick would have done: no
// file is opened and no dialog appears.
void TestAlarmSequence::stopInTheAlarmSecond()
{
    AlarmRig rig(Files{{"ダブルクリック/a.txt", "x"}});
    armAndReachAlarm(rig);
    rig.XQ->BtnQ->click();
    QCOMPARE(rig.boxes.shown.size(), 2u); // the notice, then the rejected 0 0 0
    // The first tick is the one that would have shown the dialog; the second makes sure that it
    // was not merely put off. No callback is registered, since nothing should be there to close.
    rig.tick();
    rig.tick();
    QVERIFY(!rig.XMsgDlg->isVisible());
    QVERIFY(rig.opener.opened.empty());
    QVERIFY(!rig.XQ->BtnStart->isEnabled());
}

// Redo in the alarm second does not wait for the tick: the click itself brings up the dialog and
// returns once it is closed, with the engine back in its initial state.
void TestAlarmSequence::redoInTheAlarmSecond()
{
    AlarmRig rig;
    armAndReachAlarm(rig);
    // Without this flag the test would also pass if Redo reset the engine and left the dialog out.
    bool shown = false;
    rig.whenShown([&] {
        shown = true;
        rig.XMsgDlg->BtnOK->click();
    });
    rig.XQ->BtnR->click();
    QVERIFY(shown);
    QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stIni);
    QVERIFY(rig.XQ->BtnStart->isEnabled());
}

// The same dialog object serves each alarm. The size the user gave it stays, while the caption is
// made anew from the alarm's time.
void TestAlarmSequence::secondAlarmReusesTheDialog()
{
    AlarmRig rig;
    armAndReachAlarm(rig);
    rig.whenShown([&] {
        rig.XMsgDlg->resize(420, 180);
        rig.XMsgDlg->BtnOK->click();
    });
    rig.tick();

    armAndReachAlarm(rig);
    QSize second;
    QString caption;
    rig.whenShown([&] {
        second = rig.XMsgDlg->size();
        caption = rig.XMsgDlg->windowTitle();
        rig.XMsgDlg->BtnOK->click();
    });
    rig.tick();
    QCOMPARE(second, QSize(420, 180));
    // The first alarm came at second 1 and its dialog at the tick to 2, so the second alarm falls
    // on second 3.
    QCOMPARE(caption, "12 時 0 分 3 秒のお知らせ");
}

// Each row gives the bytes of Data.rtf, the text expected in the notice and the way the dialog is
// closed. The text is made of the first three lines that say something, trimmed, with blank lines
// skipped.
void TestAlarmSequence::noticeWhileTheDialogIsShown_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("closeWith");

    // The three leading bytes are the UTF-8 byte order mark; they mark the file as text and must
    // not show up in the notice.
    const QByteArray longMessage = "\xEF\xBB\xBF" + QByteArray(300, 'x');
    QTest::newRow("first three lines, OK")
        << QByteArray("\xEF\xBB\xBF\n  お茶の時間  \n\n\t\nポット <b>&\n三行目\n四行目\n")
        << QStringLiteral("お茶の時間\nポット <b>&\n三行目") << "ok";
    // 300 characters are cut to 200 in all: 199 of the message and the ellipsis.
    QTest::newRow("one long line, close box")
        << longMessage << QString(199, QLatin1Char('x')) + QChar(0x2026) << "close box";
    // The line break inside the first paragraph counts as the end of a line, so "first" and
    // "second" use up two of the three lines and "fourth" falls away.
    QTest::newRow("rich text, a line break within a paragraph, OK")
        << QByteArray("{\\rtf1\\ansi first\\line second\\par third\\par fourth}")
        << QStringLiteral("first\nsecond\nthird") << "ok";
    // A line made of ornaments alone is dropped and does not count towards the three. "9:00 ♪" has
    // digits beside its ornament and is kept whole; "more" would be the fourth line.
    QTest::newRow("rows of ornaments left out, OK") << QByteArray(
        "\xEF\xBB\xBF\xE2\x88\x9E\xE2\x88\x9E\xE2\x88\x9E\n  \xEF\xBC\x8A"
        "\xEF\xBC\x8A - -\n9:00 \xE2\x99\xAA\n  Tea!\n\xE2\x88\x9E\xE2\x88\x9E\nlast\nmore\n")
                                                    << QStringLiteral("9:00 ♪\nTea!\nlast") << "ok";
    // No Data.rtf: the fallback message, without its rows of "∞".
    QTest::newRow("fallback message, OK")
        << QByteArray() << QStringLiteral("時間ですよ！\nData.rtf が読めませんでした。") << "ok";
    // The literal is split because the e of "end" is a hexadecimal digit and would otherwise be
    // read as part of the escape before it.
    QTest::newRow("end button") << QByteArray("\xEF\xBB\xBF"
                                              "end")
                                << "end"
                                << "end button";
}

// The notice lives as long as the dialog: posted once it is up, withdrawn when it closes, by
// whichever of the three ways.
void TestAlarmSequence::noticeWhileTheDialogIsShown()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, body);
    QFETCH(QString, closeWith);
    // A null array, as opposed to an empty one, means that no Data.rtf is written at all.
    AlarmRig rig(message.isNull() ? Files{} : Files{{"Data.rtf", message}});
    rig.XQ->show();
    armAndReachAlarm(rig);

    QStringList whileShown;
    QString caption;
    rig.whenShown([&] {
        // The notice may follow the dialog's appearance by a turn of the event loop, so it is
        // waited for before the list is copied.
        QTRY_VERIFY(!rig.notifications.calls.isEmpty());
        whileShown = rig.notifications.calls;
        caption = rig.XMsgDlg->windowTitle();
        if (closeWith == "ok")
            rig.XMsgDlg->BtnOK->click();
        else if (closeWith == "close box")
            rig.XMsgDlg->close();
        else
            rig.XMsgDlg->BitBtn1->click();
    });
    rig.tick();

    QCOMPARE(caption, "12 時 0 分 1 秒のお知らせ");
    // The whole list is compared, so a second post or an early withdrawal would fail here too.
    QCOMPARE(whileShown, QStringList{"post " + caption + "|" + body});
    QCOMPARE(rig.notifications.calls, (QStringList{"post " + caption + "|" + body, "withdraw"}));
    QVERIFY(!rig.XMsgDlg->isVisible());
}

// A window manager that restores the minimized main window for the dialog shows the dialog once
// more; the alarm still has one notice.
void TestAlarmSequence::oneNoticeHoweverOftenTheDialogIsShown()
{
    AlarmRig rig;
    rig.XQ->show();
    armAndReachAlarm(rig);
    QStringList whileShown;
    rig.whenShown([&] {
        QTRY_VERIFY(!rig.notifications.calls.isEmpty());
        // A show event sent by hand stands in for the window manager's second showing. Events are
        // then processed so that a notice queued by it would be in the list before it is copied.
        QShowEvent again;
        QCoreApplication::sendEvent(rig.XMsgDlg.get(), &again);
        QCoreApplication::processEvents();
        whileShown = rig.notifications.calls;
        rig.XMsgDlg->BtnOK->click();
    });
    rig.tick();
    QCOMPARE(whileShown.size(), 1);

    // The next alarm has its own.
    armAndReachAlarm(rig);
    rig.whenShown([&] {
        // Three entries are the post and the withdrawal of the first alarm and the post of the
        // second.
        QTRY_COMPARE(rig.notifications.calls.size(), 3);
        rig.XMsgDlg->BtnOK->click();
    });
    rig.tick();
    QCOMPARE(rig.notifications.calls.filter(QRegularExpression("^post ")).size(), 2);
}

// Picking the notice on the desktop makes the dialog the active window again, as long as the
// dialog is open.
void TestAlarmSequence::pickedNoticeBringsTheDialogForward()
{
    AlarmRig rig;
    rig.XQ->show();
    armAndReachAlarm(rig);
    QWidget *activeAfterPick = nullptr;
    rig.whenShown([&] {
        QTRY_VERIFY(!rig.notifications.calls.isEmpty());
        // A window that the dialog does not block takes the focus, as another program's may.
        QWidget other(rig.XMsgDlg.get(), Qt::Window);
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        emit rig.notifications.activated(QString());
        QTRY_COMPARE(QApplication::activeWindow(), rig.XMsgDlg.get());
        activeAfterPick = QApplication::activeWindow();
        rig.XMsgDlg->BtnOK->click();
    });
    rig.tick();
    // The pointer stays null unless both waits inside the callback succeeded, because a failed
    // QTRY_COMPARE leaves the callback early.
    QCOMPARE(activeAfterPick, rig.XMsgDlg.get());

    // Once the dialog is gone, picking a stale notice shows nothing.
    emit rig.notifications.activated(QString());
    QVERIFY(!rig.XMsgDlg->isVisible());
}

void TestAlarmSequence::desktopNotificationServer_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("server on the bus") << true;
    QTest::newRow("no server") << false;
}

// The alarm with real D-Bus notifications on a private bus. Without a server to receive the notice
// the alarm must run just the same, which is why the last checks apply to both rows.
void TestAlarmSequence::desktopNotificationServer()
{
    QFETCH(bool, server);
    PrivateBus bus;
    QVERIFY2(!bus.address().isEmpty(), "dbus-daemon did not start");
    FakeNotificationServer fake;
    if (server)
        QVERIFY(fake.start(bus.address()));
    // Declared before the rig, so that the rig, with the sequence that was given this object, is
    // destroyed first.
    DBusNotifications notifications(bus.address(), QStringLiteral("xqtm"));
    AlarmRig rig(Files{{"Data.rtf", "\xEF\xBB\xBFお茶の時間"}});
    // The new sequence replaces the rig's own, which is destroyed by the assignment. The main
    // window must be given the new one as its handler before the next tick.
    rig.sequence = std::make_unique<AlarmSequence>(
        *rig.XQ, *rig.XMsgDlg, rig.player, rig.beep, rig.opener, notifications);
    rig.XQ->setAlarmHandler(*rig.sequence);
    rig.XQ->show();
    QTest::qWait(100); // the connection to the bus is made on a worker thread meanwhile
    armAndReachAlarm(rig);

    QList<FakeNotificationServer::Notice> whileShown;
    rig.whenShown([&] {
        // An arriving notice can be waited for; that none arrives can just be given time to prove
        // wrong.
        if (server)
            QTRY_COMPARE(fake.notices.size(), 1);
        else
            QTest::qWait(200);
        whileShown = fake.notices;
        QVERIFY(fake.closed.isEmpty());
        rig.XMsgDlg->BtnOK->click();
    });
    rig.tick();

    if (server) {
        QCOMPARE(whileShown.size(), 1);
        QCOMPARE(whileShown.first().summary, "12 時 0 分 1 秒のお知らせ");
        QCOMPARE(whileShown.first().body, "お茶の時間");
        // In the desktop notification specification the urgency is a byte, and 2 is its critical
        // level.
        QCOMPARE(whileShown.first().hints.value("urgency").value<uchar>(), uchar(2));
        // The request to close the notice crosses the bus, so it can arrive after the tick has
        // returned.
        QTRY_COMPARE(fake.closed, QList<uint>{FakeNotificationServer::idOf(0)});
    }
    // The alarm went its usual way: one beep, the dialog, Redo.
    QCOMPARE(rig.beep.beeps, 1);
    QVERIFY(!rig.XMsgDlg->isVisible());
    QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stIni);
    QVERIFY(rig.XQ->BtnStart->isEnabled());
}

// Besides the notice's text each row gives the first line and the selection of the dialog's text.
// A message read from the file has no selection; the fallback has its bold words selected and
// begins with 16 ornaments, which the notice leaves out.
void TestAlarmSequence::alarmBeforeTheMessageIsReady_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("body");

    const QString rule(16, QChar(0x221E));
    QTest::newRow("a message") << Files{{"Data.rtf", "{\\rtf1\\ansi Wake up\\par second line}"}}
                               << "Wake up" << ""
                               << "Wake up\nsecond line";
    QTest::newRow("a file that cannot be read")
        << Files{{"Data.rtf/inside", "a folder"}} << rule << "時間ですよ！"
        << "時間ですよ！\nData.rtf が読めませんでした。";
}

// An alarm while the message is still being read: the clock goes on, and the dialog comes up
// once the message is there, with its notice, and ends the alarm as always.
void TestAlarmSequence::alarmBeforeTheMessageIsReady()
{
    QFETCH(Files, files);
    QFETCH(QString, firstLine);
    QFETCH(QString, selected);
    QFETCH(QString, body);
    // The reader gives nothing back until release(). It is declared before the rig because the
    // rig's dialog may be reading through it until the dialog is destroyed.
    HeldReader held;
    AlarmRig rig(files, held.reader());
    rig.XQ->show();
    armAndReachAlarm(rig);

    QStringList seen;
    // Queued before the tick, this runs in the event loop in which the tick waits for the message.
    // It is the one place that can look at the waiting alarm and then let the message through.
    QTimer::singleShot(0, rig.XQ.get(), [&] {
        seen << (rig.XMsgDlg->isVisible() ? "shown while reading" : "hidden while reading");
        rig.tick();
        seen << "tick to " + rig.XQ->TSS->text();
        held.release();
    });
    rig.whenShownAtLast([&] {
        const QTextCursor cursor = rig.XMsgDlg->REd->textCursor();
        seen << "shown with " + rig.XMsgDlg->REd->document()->firstBlock().text();
        seen << "selected " + cursor.selectedText();
        QTRY_VERIFY(!rig.notifications.calls.isEmpty());
        rig.XMsgDlg->BtnOK->click();
    });
    rig.tick();

    // The order matters as much as the entries: the clock reaches 3 while the dialog is hidden,
    // and the text is complete when the dialog appears.
    QCOMPARE(seen,
             (QStringList{"hidden while reading",
                          "tick to 3",
                          "shown with " + firstLine,
                          "selected " + selected}));
    // The notice names second 1, the time of the alarm, although the clock has gone on to 3 by the
    // time it is posted.
    QCOMPARE(rig.notifications.calls,
             (QStringList{"post 12 時 0 分 1 秒のお知らせ|" + body, "withdraw"}));
    QVERIFY(!held.waitedInVain());
    QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stIni);
    QVERIFY(rig.XQ->BtnStart->isEnabled());
}

// Four ways of ending the program from the main window. Each must do nothing while the alarm waits
// and must work afterwards, so each row is run twice.
void TestAlarmSequence::mainWindowHeldWhileTheAlarmWaits_data()
{
    QTest::addColumn<Action>("action");

    // The click goes to the window and not straight to the button, so Qt decides as it does for a
    // real click whether the button gets it.
    QTest::newRow("end button clicked") << Action([](TXQ &XQ) {
        QTest::mouseClick(XQ.windowHandle(),
                          Qt::LeftButton,
                          {},
                          XQ.BtnEnd->mapTo(&XQ, XQ.BtnEnd->rect().center()));
    });
    QTest::newRow("the end button's letter")
        << Action([](TXQ &XQ) { QTest::keyClick(&XQ, Qt::Key_C, Qt::AltModifier); });
    QTest::newRow("the key for quitting") << Action([](TXQ &XQ) {
        XQ.EdBS->setFocus();
        QTest::keyClick(XQ.EdBS, Qt::Key_Q, Qt::ControlModifier);
    });
    QTest::newRow("Space on the end button") << Action([](TXQ &XQ) {
        XQ.BtnEnd->setFocus();
        QTest::keyClick(XQ.BtnEnd, Qt::Key_Space);
    });
}

// While the alarm waits for its message the main window takes the user's input no more than
// while the dialog is up, and takes it again once the dialog is closed.
void TestAlarmSequence::mainWindowHeldWhileTheAlarmWaits()
{
    QFETCH(Action, action);
    HeldReader held;
    AlarmRig rig(Files{{"Data.rtf", "{\\rtf1\\ansi Wake up}"}}, held.reader());
    rig.XQ->show();
    // Clicks through the window and keys that depend on the focus need a window that is on the
    // screen and active.
    QVERIFY(QTest::qWaitForWindowExposed(rig.XQ.get()));
    rig.XQ->activateWindow();
    QTRY_VERIFY(rig.XQ->isActiveWindow());
    armAndReachAlarm(rig);

    QStringList seen;
    QTimer::singleShot(0, rig.XQ.get(), [&] {
        action(*rig.XQ);
        // The button must not be down either: a press let through without its release would leave
        // the window open but the input taken.
        seen << (rig.XQ->isVisible() && !rig.XQ->BtnEnd->isDown() ? "held" : "taken");
        held.release();
    });
    rig.whenShownAtLast([&] { rig.XMsgDlg->BtnOK->click(); });
    rig.tick();
    QCOMPARE(seen, QStringList{"held"});
    QVERIFY(rig.XQ->isVisible());
    QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stIni);

    rig.XQ->activateWindow();
    QTRY_VERIFY(rig.XQ->isActiveWindow());
    // The same action now ends the program. This shows that it was held back before, and not
    // simply without effect.
    action(*rig.XQ);
    QTRY_VERIFY(!rig.XQ->isVisible());
}

// The program can end while the alarm waits for its message, as on a termination signal: the
// alarm ends without its dialog, the main loop with 0, and the read still going on is stopped
// as the dialog goes.
void TestAlarmSequence::quitWhileTheAlarmWaitsForTheMessage()
{
    // Lives outside the block so that it can still be asked, after the rig is gone, how the read
    // ended.
    HeldReader held;
    {
        AlarmRig rig(Files{{"Data.rtf", "{\\rtf1\\ansi Never shown}"}}, held.reader());
        rig.XQ->show();
        armAndReachAlarm(rig);
        bool alarmEnded = false;
        // The two timers run in this order: the first enters the tick and waits there, the second
        // ends the program from inside that wait. The tick must then return, or exec() could not.
        QTimer::singleShot(0, rig.XQ.get(), [&] {
            rig.tick(); // waits for the message
            alarmEnded = true;
        });
        QTimer::singleShot(0, rig.XQ.get(), [&] { rig.XQ->BtnEndClick(); });
        const int code = QApplication::exec();

        QCOMPARE(code, 0);
        QVERIFY(alarmEnded);
        QVERIFY(!rig.XQ->isVisible());
        QVERIFY(!rig.XMsgDlg->isMessageReady());
        QVERIFY(rig.notifications.calls.filter(QRegularExpression("^post ")).isEmpty());
        // The read is still going on after the main loop has ended. Only the destruction of the
        // rig at the end of this block stops it, as the checks below confirm.
        QVERIFY(!held.returned());
    }
    QVERIFY(held.returned());
    QVERIFY(held.sawStop());
    QVERIFY(!held.waitedInVain());
}

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestAlarmSequence)
#include "test_alarmsequence.moc"
