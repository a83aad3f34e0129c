/*
 * Drives the real main window through its controls, keys and settings file, with time, boxes,
 * screens, help and alarm steps replaced by fakes. A Rig holds the fakes and a temporary folder,
 * writes an ini file there if it is given one, and creates the window with its timer stopped. The
 * clock stands still until tick() advances it and calls the timer's handler once. FormDestroy
 * writes the settings and FormCreate reads them, so a test of stored values has to call them in
 * that order. Tests that check the focus show and activate the window first.
 */
#include "engine/AlarmHandler.h"
#include "engine/Countdown.h"
#include "engine/XQView.h"
#include "platform/desktop/OkBoxes.h"
#include "tests/engine/FakeClock.h"
#include "tests/ui/main/FakeServices.h"
#include "ui/main/BalloonHint.h"
#include "ui/main/DigitLabel.h"
#include "ui/main/GlyphButton.h"
#include "ui/main/TXQ.h"
#include "ui/main/UpDown.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <utility>

#include <csignal>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sunday comes first. The Rig's clock stands on a Tuesday, so the caption takes 火, the entry at
// index 2.
const WeekdayNames Days{"日", "月", "火", "水", "木", "金", "土"};

// Notes the alarm steps that the window hands over, in order.
class FakeAlarm final : public AlarmHandler
{
public:
    QStringList steps;
    void AlarmBegin() override { steps << "AlarmBegin"; }
    void AlarmEnd() override { steps << "AlarmEnd"; }
};

// A main window created in a temporary program folder, with a stopped clock at
// 2026-12-15 12:00:00.400 and fake boxes, screens, help and alarm steps.
struct Rig
{
    // Declared before XQ, as are the fakes: members are destroyed in reverse order, so all of them
    // are still there when the window goes.
    QTemporaryDir folder;
    FakeClock clock;
    FakeBoxes boxes;
    FakeScreens screens;
    FakeHelp help;
    FakeAlarm alarm;
    std::unique_ptr<TXQ> XQ;

    // Without start, the test creates the window itself with create().
    explicit Rig(const QByteArray &ini = {}, bool start = true)
    {
        clock.set(2026, 12, 15, 12, 0, 0, 400);
        // A null array means no file at all, while an empty array that is not null gives an empty
        // file. The file has to be in place before create() reads it.
        if (!ini.isNull()) {
            QFile file(folder.filePath("XQTM.ini"));
            file.open(QIODevice::WriteOnly);
            file.write(ini);
        }
        if (start)
            create();
    }
    // The timer is stopped before FormCreate, so that the ticks come from the test and not from
    // real time. XQ is assigned before FormCreate as well, so the window remains available to the
    // test if FormCreate throws.
    void create()
    {
        XQ = std::make_unique<TXQ>(TXQ::Services{clock, boxes, screens, help}, Days);
        XQ->setAlarmHandler(alarm);
        XQ->XTimer->stop();
        XQ->FormCreate(folder.path().toStdString(), folder.path().toStdString());
    }
    void restart()
    {
        // FormDestroy writes the file that the new window reads, so it has to run before create().
        // The old window still exists while the new one is constructed, and is deleted when XQ is
        // assigned.
        XQ->FormDestroy();
        create();
    }
    QByteArray ini() const
    {
        QFile file(folder.filePath("XQTM.ini"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // One call is one tick, however long the step: tick(270'000) moves the clock by four and a
    // half minutes and runs the handler once.
    void tick(int ms = 1000)
    {
        clock.advance(ms);
        XQ->XTimerTimer();
    }
    QString jikan() const
    {
        return XQ->EdBH->text() + ":" + XQ->EdBM->text() + ":" + XQ->EdBS->text();
    }
    QString jikoku() const
    {
        return XQ->EdAH->text() + ":" + XQ->EdAM->text() + ":" + XQ->EdAS->text();
    }
    void showAndFocus()
    {
        XQ->show();
        // QApplication::focusWidget(), to which some tests send their keys, is null until a window
        // of the program is active.
        XQ->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(XQ.get()));
    }
};

} // namespace

class TestTXQ final : public QObject
{
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void tabOrder();
    void startUpShowsClockCaptionAndPreview();
    void enterStartsAndEscapeEnds_data();
    void enterStartsAndEscapeEnds();
    void quitKeyEndsLikeEscape_data();
    void quitKeyEndsLikeEscape();
    void functionKeys();
    void modeButtons();
    void spinners_data();
    void spinners();
    void badNumberShowsTheErrorBoxAndChangesNothing();
    void stopNoticeAndResume();
    void countdownMirrorsBothViews();
    void alarmStepsGoToTheHandlerOnly();
    void anAlarmStepWithoutAHandlerStops_data();
    void anAlarmStepWithoutAHandlerStops();
    void viewIdsReachTheirNamedControls();
    void settingsRoundTrip();
    void sizeLimits();
    void jikokuModeFromSettings();
    void usersFilesApartFromTheProgram();
    void outOfRangeStoredTimeIsReported_data();
    void outOfRangeStoredTimeIsReported();
    void startReadsTheSettingsOnce();
    void noFolderStartsWithTheDefaults();
    void storedSizeWithinLimits_data();
    void storedSizeWithinLimits();
    void hints();
    void screenReaderNames_data();
    void screenReaderNames();
    void everyControlIsNamedAndDescribed();
};

void TestTXQ::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // Geometry is relative to the parent named in the row, so a control moved to another panel
    // fails even if it stays at the same place on the screen.
    QTest::newRow("PnlTop") << "PnlTop"
                            << "XQ" << QRect(0, 0, 224, 46) << "";
    QTest::newRow("BtnMini") << "BtnMini"
                             << "PnlTopLeft" << QRect(0, 0, 24, 22) << "";
    QTest::newRow("BtnMax") << "BtnMax"
                            << "PnlTopLeft" << QRect(0, 24, 24, 22) << "";
    QTest::newRow("THH") << "THH"
                         << "PnlTop" << QRect(28, 3, 43, 40) << "12";
    QTest::newRow("Label1") << "Label1"
                            << "PnlTop" << QRect(74, 3, 13, 39) << "　　時";
    QTest::newRow("TMM") << "TMM"
                         << "PnlTop" << QRect(91, 3, 43, 40) << "0";
    QTest::newRow("Label2") << "Label2"
                            << "PnlTop" << QRect(137, 3, 13, 39) << "　　分";
    QTest::newRow("TSS") << "TSS"
                         << "PnlTop" << QRect(154, 3, 43, 40) << "0";
    QTest::newRow("Label3") << "Label3"
                            << "PnlTop" << QRect(200, 3, 13, 39) << "　　秒";
    QTest::newRow("GroupBox1") << "GroupBox1"
                               << "XQ" << QRect(3, 52, 218, 157) << " タイマーをセットする ";
    QTest::newRow("RBjikoku") << "RBjikoku"
                              << "GroupBox1" << QRect(8, 19, 205, 17) << " □時□分□秒\"に\"(&A)";
    QTest::newRow("PnlJikoku") << "PnlJikoku"
                               << "GroupBox1" << QRect(24, 42, 189, 37) << "";
    QTest::newRow("EdAH") << "EdAH"
                          << "PnlJikoku" << QRect(0, 0, 36, 37) << "12";
    QTest::newRow("UAH") << "UAH"
                         << "PnlJikoku" << QRect(36, 0, 17, 37) << "";
    // The clock stands at 12:00:00 and the default time to count is 0:3:0, so the clock-time
    // fields open with 12:3:0.
    QTest::newRow("EdAM") << "EdAM"
                          << "PnlJikoku" << QRect(65, 0, 36, 37) << "3";
    QTest::newRow("UAM") << "UAM"
                         << "PnlJikoku" << QRect(101, 0, 17, 37) << "";
    QTest::newRow("EdAS") << "EdAS"
                          << "PnlJikoku" << QRect(129, 0, 36, 37) << "0";
    QTest::newRow("UAS") << "UAS"
                         << "PnlJikoku" << QRect(165, 0, 17, 37) << "";
    QTest::newRow("RBjikan") << "RBjikan"
                             << "GroupBox1" << QRect(8, 85, 205, 17) << " □時間□分□秒\"後\"(&B) ";
    QTest::newRow("PnlJikan") << "PnlJikan"
                              << "GroupBox1" << QRect(24, 108, 189, 37) << "";
    QTest::newRow("EdBH") << "EdBH"
                          << "PnlJikan" << QRect(0, 0, 36, 37) << "0";
    QTest::newRow("UBS") << "UBS"
                         << "PnlJikan" << QRect(165, 0, 17, 37) << "";
    QTest::newRow("PnlBottom") << "PnlBottom"
                               << "XQ" << QRect(0, 212, 224, 58) << "";
    QTest::newRow("BtnStart") << "BtnStart"
                              << "PnlBottom" << QRect(3, 3, 72, 52) << "スタート(&S)";
    QTest::newRow("Panel4") << "Panel4"
                            << "PnlBottom" << QRect(75, 0, 149, 58) << "";
    QTest::newRow("BtnEnd") << "BtnEnd"
                            << "Panel4" << QRect(3, 30, 143, 25) << "XQタイマー終了(&C)";
    QTest::newRow("BtnR") << "BtnR"
                          << "Panel4" << QRect(3, 3, 75, 25) << "やり直し(&R)";
    QTest::newRow("BtnQ") << "BtnQ"
                          << "Panel4" << QRect(80, 3, 65, 25) << "停止(&Q)";
}

void TestTXQ::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    Rig rig;
    auto *w = rig.XQ->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->geometry(), geometry);
    // Stays null if no cast matches, as for a plain panel. A null QString compares equal to the
    // empty text of such a row.
    QString shown;
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        shown = b->text();
    else if (auto *l = qobject_cast<QLabel *>(w))
        shown = l->text();
    else if (auto *d = qobject_cast<DigitLabel *>(w))
        shown = d->text();
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        shown = e->text();
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        shown = g->title();
    QCOMPARE(shown, text);
}

void TestTXQ::tabOrder()
{
    Rig rig;
    // Each group lists its three edits before its three spinners. The two size buttons are missing
    // because Tab does not stop at them.
    const QStringList expected{"RBjikoku",
                               "EdAH",
                               "EdAM",
                               "EdAS",
                               "UAH",
                               "UAM",
                               "UAS",
                               "RBjikan",
                               "EdBH",
                               "EdBM",
                               "EdBS",
                               "UBH",
                               "UBM",
                               "UBS",
                               "BtnStart",
                               "BtnEnd",
                               "BtnR",
                               "BtnQ"};
    QWidget *w = rig.XQ->RBjikoku;
    QStringList chain;
    // The focus chain is a ring, so the walk ends on its return to the first control. The
    // condition is tested after the step, or the loop would end before it began. Widgets that Tab
    // skips are passed over without being listed.
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != rig.XQ->RBjikoku && chain.size() < 40);
    QCOMPARE(chain, expected);
}

void TestTXQ::startUpShowsClockCaptionAndPreview()
{
    Rig rig;
    QCOMPARE(rig.XQ->windowTitle(), "15 日 (火)");
    QCOMPARE(rig.XQ->THH->text() + ":" + rig.XQ->TMM->text() + ":" + rig.XQ->TSS->text(), "12:0:0");
    QCOMPARE(rig.jikan(), "0:3:0");
    QCOMPARE(rig.jikoku(), "12:3:0");
    QVERIFY(!rig.XQ->BtnQ->isEnabled());
    QVERIFY(rig.XQ->PnlJikoku->isEnabled() && rig.XQ->PnlJikan->isEnabled());
    // The temporary folder began empty, so finding this folder shows that the start created it.
    QVERIFY(QDir(rig.folder.filePath("ダブルクリック")).exists());
    QCOMPARE(rig.XQ->helpFile(), rig.folder.filePath("XQTM.chm"));
    QVERIFY(rig.boxes.shown.empty());
}

void TestTXQ::enterStartsAndEscapeEnds_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("from an edit") << "EdBS";
    QTest::newRow("from a mode button") << "RBjikan";
    QTest::newRow("from the start button") << "BtnStart";
}

void TestTXQ::enterStartsAndEscapeEnds()
{
    QFETCH(QString, focus);
    Rig rig;
    rig.showAndFocus();
    rig.XQ->findChild<QWidget *>(focus)->setFocus();
    // The key goes to whichever control has the focus, since Return must start the countdown from
    // the edits and mode buttons too, not just from the start button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stCount);
    QVERIFY(!rig.XQ->BtnStart->isEnabled());
    QCOMPARE(QApplication::focusWidget(), rig.XQ->BtnR);

    // Escape ends the program also while counting.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!rig.XQ->isVisible());
}

void TestTXQ::quitKeyEndsLikeEscape_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("counting");
    QTest::newRow("from an edit") << "EdBS" << false;
    QTest::newRow("from a spinner") << "UAM" << false;
    QTest::newRow("from a mode button") << "RBjikan" << false;
    QTest::newRow("from the reset button while counting") << "BtnR" << true;
}

// Ctrl+Q, the desktop's key for quitting, ends the program as the end button does; the focused
// control does not take it as typing.
void TestTXQ::quitKeyEndsLikeEscape()
{
    QFETCH(QString, focus);
    QFETCH(bool, counting);
    Rig rig;
    rig.showAndFocus();
    if (counting) {
        rig.XQ->BtnStartClick();
        QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stCount);
    }
    auto *control = rig.XQ->findChild<QWidget *>(focus);
    control->setFocus();
    const QString before = rig.XQ->EdBS->text();
    QTest::keyClick(control, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!rig.XQ->isVisible());
    QCOMPARE(rig.XQ->EdBS->text(), before);
    QVERIFY(rig.boxes.shown.empty());
}

void TestTXQ::functionKeys()
{
    Rig rig;
    rig.showAndFocus();
    rig.XQ->EdBM->setFocus();
    const QPoint corner = rig.XQ->pos();

    QTest::keyClick(rig.XQ->EdBM, Qt::Key_F2);
    // The compact size ends after the minutes: in the layout Label2 reaches 137 + 13 = 150 and TSS
    // begins at 154, so a width of 152 cuts between them. The height of 46 is that of PnlTop.
    QCOMPARE(rig.XQ->size(), QSize(152, 46));
    QCOMPARE(rig.XQ->pos(), corner);
    // The Japanese clock keeps its 分 at compact size; its fields have no labels of their own,
    // as the mode captions picture their units.
    QVERIFY(rig.XQ->Label2->isVisibleTo(rig.XQ.get()));
    QCOMPARE(rig.XQ->PnlJikoku->findChildren<QLabel *>(), QList<QLabel *>());
    QCOMPARE(rig.XQ->PnlJikan->findChildren<QLabel *>(), QList<QLabel *>());
    // A second F2 changes nothing, as the key sets a size and is no toggle. F3 brings back the
    // laid-out 224 by 272, here with Shift held, which must make no difference.
    QTest::keyClick(rig.XQ->EdBM, Qt::Key_F2);
    QCOMPARE(rig.XQ->size(), QSize(152, 46));
    QTest::keyClick(rig.XQ->EdBM, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(rig.XQ->size(), QSize(224, 272));
    QCOMPARE(rig.XQ->pos(), corner);

    QTest::keyClick(rig.XQ->EdBM, Qt::Key_F1);
    QCOMPARE(rig.help.requests.size(), 1u);
    QCOMPARE(rig.help.requests[0].first, rig.folder.filePath("XQTM.chm"));
    QCOMPARE(rig.help.requests[0].second, 0);

    // Entering an edit by Tab selects nothing, so typing adds to the text.
    QTest::keyClick(rig.XQ->EdBM, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), rig.XQ->EdBS);
    // A plain QLineEdit selects all its text when the focus comes by Tab, and the next key typed
    // would replace it.
    QVERIFY(!rig.XQ->EdBS->hasSelectedText());
    rig.XQ->EdBM->setFocus();

    // The preview does not take the key from the focused control.
    rig.XQ->EdBM->setText("5");
    QTest::keyClick(rig.XQ->EdBM, Qt::Key_Up);
    QCOMPARE(rig.XQ->EdBM->text(), "6");
}

void TestTXQ::modeButtons()
{
    Rig rig;
    rig.showAndFocus();
    QTest::mouseClick(rig.XQ->RBjikoku, Qt::LeftButton);
    QVERIFY(rig.XQ->RBjikoku->isChecked());
    QVERIFY(rig.XQ->PnlJikoku->findChild<QLineEdit *>("EdAH")->isEnabled());
    QVERIFY(!rig.XQ->EdBH->isEnabled());
    QVERIFY(!rig.XQ->UBH->isEnabled());

    // A double-click on the other button switches the mode and refills both field groups.
    rig.XQ->engine().stored.BMS = 20;
    rig.XQ->EdBM->setText("7");
    // A double-click: a click, then the double-click press and its release.
    const QPoint centre = rig.XQ->RBjikan->rect().center();
    QTest::mouseClick(rig.XQ->RBjikan, Qt::LeftButton, {}, centre);
    QMouseEvent dbl(QEvent::MouseButtonDblClick,
                    centre,
                    rig.XQ->RBjikan->mapToGlobal(centre),
                    Qt::LeftButton,
                    Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(rig.XQ->RBjikan, &dbl);
    QTest::mouseRelease(rig.XQ->RBjikan, Qt::LeftButton, {}, centre);
    QVERIFY(rig.XQ->RBjikan->isChecked());
    QVERIFY(rig.XQ->EdBH->isEnabled());
    QVERIFY(!rig.XQ->EdAH->isEnabled());
    QCOMPARE(rig.jikan(), "0:20:0");
    QCOMPARE(rig.jikoku(), "12:20:0");
}

void TestTXQ::spinners_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");

    // The hour runs from 0 to 23 and the minute from 0 to 59, and a step past either end comes out
    // at the other.
    QTest::newRow("hour up wraps to 0") << "EdAH"
                                        << "23" << int(Qt::Key_Up) << "0";
    QTest::newRow("minute down wraps to 59") << "EdBM"
                                             << "0" << int(Qt::Key_Down) << "59";
    QTest::newRow("second up") << "EdBS"
                               << "07" << int(Qt::Key_Up) << "8";
    // An empty field has no number to step from, so the spinner's own position counts. The hour
    // starts at 0, and one step up gives 1.
    QTest::newRow("empty steps from the position") << "EdBH"
                                                   << "" << int(Qt::Key_Up) << "1";
    QTest::newRow("up on the spinner itself") << "UAM"
                                              << "59" << int(Qt::Key_Up) << "0";
    QTest::newRow("down on the spinner itself") << "UBS"
                                                << "10" << int(Qt::Key_Down) << "9";
}

void TestTXQ::spinners()
{
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(int, key);
    Rig rig;
    rig.showAndFocus();
    // The key goes to an edit or to a spinner; the edit shows the value.
    auto *control = rig.XQ->findChild<QWidget *>(name);
    // The cast gives null for an edit, which is then read itself; a spinner leads to its edit
    // through associate().
    auto *spinner = qobject_cast<UpDown *>(control);
    QLineEdit *edit = spinner ? spinner->associate() : qobject_cast<QLineEdit *>(control);
    control->setFocus();
    edit->setText(before);
    QFETCH(QString, after);
    QTest::keyClick(control, static_cast<Qt::Key>(key));
    QCOMPARE(edit->text(), after);
}

void TestTXQ::badNumberShowsTheErrorBoxAndChangesNothing()
{
    Rig rig;
    rig.XQ->move(300, 200);
    // 24 has two digits and so passes the fields' validator, but the hour ends at 23. The range is
    // judged when the countdown is started.
    rig.XQ->EdBH->setText("24");
    rig.XQ->BtnStart->click();
    QCOMPARE(rig.boxes.shown.size(), 1u);
    QCOMPARE(rig.boxes.shown[0].kind, "error");
    QCOMPARE(rig.boxes.shown[0].text, "入力した数字が間違っています。");
    QCOMPARE(rig.boxes.shown[0].x, rig.XQ->x());
    QCOMPARE(rig.boxes.shown[0].y, rig.XQ->y() + 50);
    QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stIni);
    QVERIFY(rig.XQ->BtnStart->isEnabled());
    QCOMPARE(rig.jikan(), "24:3:0");

    // Typing accepts digits only, two at the most.
    rig.XQ->EdBM->clear();
    // The a is refused, 1 is taken, the minus sign is refused, 2 is taken, and 3 is refused as a
    // third digit.
    QTest::keyClicks(rig.XQ->EdBM, "a1-23");
    QCOMPARE(rig.XQ->EdBM->text(), "12");
}

void TestTXQ::stopNoticeAndResume()
{
    Rig rig;
    rig.XQ->move(300, 200);
    rig.XQ->EdBM->setText("10");
    rig.XQ->BtnStart->click();
    rig.tick(270'000);
    QCOMPARE(rig.jikan(), "0:5:30");

    // Runs while the notice counts as open, as timer ticks can during a real box with its own
    // event loop. The engine is back in stIni by then, so the minute that passes leaves the fields
    // at 0:5:30.
    rig.boxes.inside = [&] {
        QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stIni);
        rig.tick(60'000);
        QCOMPARE(rig.jikan(), "0:5:30");
    };
    rig.XQ->BtnQ->click();
    QCOMPARE(rig.boxes.shown[0].kind, "information");
    // The notice opens 30 pixels to the left of the window, 300 - 30 = 270, and 212 below its top,
    // where PnlBottom begins.
    QCOMPARE(rig.boxes.shown[0].x, 270);
    QCOMPARE(rig.boxes.shown[0].y, 200 + 212);
    QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stCount);
    rig.tick();
    // Only the second since the notice closed is gone. The minute spent inside is not charged, so
    // resuming has to count from the time that was left and not from the old end.
    QCOMPARE(rig.jikan(), "0:5:29");
}

void TestTXQ::countdownMirrorsBothViews()
{
    Rig rig;
    rig.XQ->EdBH->setText("1");
    rig.XQ->EdBM->setText("0");
    rig.XQ->EdBS->setText("5");
    rig.XQ->BtnStart->click();
    // The clock time at which the countdown ends: 12:00:00 + 1:0:5.
    QCOMPARE(rig.jikoku(), "13:0:5");
    QVERIFY(!rig.XQ->EdAH->isEnabled() && !rig.XQ->EdBH->isEnabled());
    QVERIFY(!rig.XQ->RBjikoku->isEnabled() && !rig.XQ->RBjikan->isEnabled());
    QVERIFY(rig.XQ->BtnQ->isEnabled());
    rig.tick();
    QCOMPARE(rig.jikan(), "1:0:4");
    // One tick covers a whole hour, so the time left has to be worked out from the clock and not
    // from the number of ticks. The clock now stands at 13:00:01, and its seconds show 1.
    rig.tick(3'600'000);
    QCOMPARE(rig.jikan(), "0:0:4");
    QCOMPARE(rig.XQ->TSS->text(), "1");
    rig.tick(4'000);
    QCOMPARE(rig.jikan(), "0:0:0");
    QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stAlarmBegin);
}

void TestTXQ::alarmStepsGoToTheHandlerOnly()
{
    Rig rig;
    rig.XQ->EdBH->setText("0");
    rig.XQ->EdBM->setText("0");
    rig.XQ->EdBS->setText("2");
    rig.XQ->BtnStart->click();
    // The steps come one to a tick. With 2 seconds set, the first tick leaves 1, the second
    // reaches 0 and begins the alarm, the third ends it, and the fourth returns the engine to
    // stIni without a further step.
    rig.tick();
    QVERIFY(rig.alarm.steps.isEmpty());

    rig.tick();
    QCOMPARE(rig.alarm.steps, QStringList{"AlarmBegin"});
    rig.tick();
    QCOMPARE(rig.alarm.steps, QStringList({"AlarmBegin", "AlarmEnd"}));
    // Redo is the handler's to press: the window left the inputs locked.
    QVERIFY(!rig.XQ->EdBS->isEnabled() && !rig.XQ->RBjikoku->isEnabled());
    QCOMPARE(rig.jikan(), "0:0:0");

    rig.tick();
    QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stIni);
    QCOMPARE(rig.alarm.steps.size(), 2);
}

void TestTXQ::anAlarmStepWithoutAHandlerStops_data()
{
    QTest::addColumn<bool>("begin");
    QTest::newRow("AlarmBegin") << true;
    QTest::newRow("AlarmEnd") << false;
}

// In a child process: the window was put together without its alarm steps. The step stops the
// process with a message in every build, instead of using a null pointer.
void TestTXQ::anAlarmStepWithoutAHandlerStops()
{
    QFETCH(bool, begin);
    // No window is made here, because create() would set the alarm handler, the very thing that
    // this test leaves out.
    Rig rig({}, false);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child ends by _exit if the step returns, so that it runs neither the Rig's destructors,
    // which would remove the folder the parent still uses, nor the remaining tests.
    if (child == 0) {
        // Qt's own handling of the message, not the test's, which would only note it; quiet, as
        // the message is expected.
        qInstallMessageHandler(nullptr);
        ::dup2(::open("/dev/null", O_WRONLY | O_CLOEXEC), STDERR_FILENO);
        TXQ window(TXQ::Services{rig.clock, rig.boxes, rig.screens, rig.help}, Days);
        // The tick that finds the alarm's moment reached, or the tick after it.
        window.engine().TimerST = begin ? TTimerST::stCount : TTimerST::stAlarmBegin;
        // An end of 0 lies long before the fake clock's date, so in stCount the next tick finds
        // the time used up.
        window.engine().EndT = 0;
        window.XTimerTimer();
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // A child that ran on to _exit(0) ended without a signal and fails here, while an abort shows
    // as SIGABRT.
    QVERIFY2(WIFSIGNALED(status), "the step went on");
    QCOMPARE(WTERMSIG(status), SIGABRT);
}

// Each id through which the countdown reaches the window acts on the control of its name.
void TestTXQ::viewIdsReachTheirNamedControls()
{
    Rig rig;
    // Needed for the focus checks at the end, which hold only in an active window.
    rig.showAndFocus();
    TXQ &window = *rig.XQ;
    XQView &view = window;
    const auto named = [&](const char *name) {
        return window.findChild<QWidget *>(QString::fromLatin1(name));
    };

    const std::pair<EditId, const char *> edits[]{{EditId::EdAH, "EdAH"},
                                                  {EditId::EdAM, "EdAM"},
                                                  {EditId::EdAS, "EdAS"},
                                                  {EditId::EdBH, "EdBH"},
                                                  {EditId::EdBM, "EdBM"},
                                                  {EditId::EdBS, "EdBS"}};
    // Each edit gets a number of its own, and all are set before any is read, so a swapped pair or
    // two ids that reach the same edit show up.
    int n = 0;
    for (const auto &[id, name] : edits)
        qobject_cast<QLineEdit *>(named(name))->setText(QString::number(++n));
    n = 0;
    for (const auto &[id, name] : edits)
        QVERIFY2(view.editText(id) == std::to_string(++n), name);

    const std::pair<UpDownId, const char *> spinners[]{{UpDownId::UAH, "UAH"},
                                                       {UpDownId::UAM, "UAM"},
                                                       {UpDownId::UAS, "UAS"},
                                                       {UpDownId::UBH, "UBH"},
                                                       {UpDownId::UBM, "UBM"},
                                                       {UpDownId::UBS, "UBS"}};
    // The positions 11 to 16 fit even the hour spinners, whose range ends at 23, and differ from
    // the numbers given to the edits.
    n = 10;
    for (const auto &[id, name] : spinners)
        view.setPosition(id, static_cast<std::uint16_t>(++n));
    n = 10;
    for (const auto &[id, name] : spinners)
        QVERIFY2(qobject_cast<UpDown *>(named(name))->position() == ++n, name);

    const std::pair<DigitId, const char *> digits[]{
        {DigitId::THH, "THH"}, {DigitId::TMM, "TMM"}, {DigitId::TSS, "TSS"}};
    for (const auto &[id, name] : digits)
        view.setDigits(id, name);
    for (const auto &[id, name] : digits)
        QVERIFY2(qobject_cast<DigitLabel *>(named(name))->text() == QLatin1String(name), name);

    const std::pair<PanelId, const char *> panels[]{{PanelId::PnlJikoku, "PnlJikoku"},
                                                    {PanelId::PnlJikan, "PnlJikan"}};
    for (const auto &[id, name] : panels) {
        // Both panels are enabled anew in each round, so that only the one named by id is off. The
        // result is read from an edit inside the panel, since it is the fields that have to
        // follow.
        view.EnablePanel(PanelId::PnlJikoku, true);
        view.EnablePanel(PanelId::PnlJikan, true);
        view.EnablePanel(id, false);
        for (const auto &[otherId, other] : panels) {
            auto *edit = named(other)->findChild<QLineEdit *>();
            QVERIFY2(edit->isEnabled() == (otherId != id), name);
        }
    }

    const std::pair<ControlId, const char *> controls[]{{ControlId::RBjikoku, "RBjikoku"},
                                                        {ControlId::RBjikan, "RBjikan"},
                                                        {ControlId::BtnStart, "BtnStart"},
                                                        {ControlId::BtnQ, "BtnQ"},
                                                        {ControlId::BtnR, "BtnR"}};
    for (const auto &[id, name] : controls) {
        // Undoes the round before, so that exactly one control is off when all five are looked at.
        // This also shows that disabling one leaves the others alone.
        for (const auto &[otherId, other] : controls)
            view.setControlEnabled(otherId, true);
        view.setControlEnabled(id, false);
        for (const auto &[otherId, other] : controls)
            QVERIFY2(named(other)->isEnabled() == (otherId != id), name);
    }
    // A disabled widget cannot take the focus, and the last round left BtnR disabled.
    for (const auto &[id, name] : controls)
        view.setControlEnabled(id, true);
    for (const auto &[id, name] : controls) {
        view.focusControl(id);
        QVERIFY2(QApplication::focusWidget() == named(name), name);
    }
}

void TestTXQ::settingsRoundTrip()
{
    Rig rig;
    rig.XQ->move(100, 120);
    rig.XQ->EdBM->setText("7");
    rig.XQ->EdBS->setText("30");
    rig.XQ->BtnStart->click();
    rig.XQ->dialogGeometry.MHeight = 150;
    rig.XQ->dialogGeometry.MWidth = 330;
    rig.restart();

    const QByteArray ini = rig.ini();
    // Pins the very bytes: the section comes first, the four keys stand in this order, and lines
    // end in CR LF.
    QVERIFY(ini.startsWith("[XQ]\r\nX_W=224\r\nX_H=272\r\nX_L=100\r\nX_T=120\r\n"));
    QVERIFY(ini.contains("\r\nBMS=7\r\nBSS=30\r\n"));
    QCOMPARE(rig.XQ->pos(), QPoint(100, 120));
    QCOMPARE(rig.jikan(), "0:7:30");
    QCOMPARE(rig.XQ->dialogGeometry.MHeight, 150);
    QCOMPARE(rig.XQ->dialogGeometry.MWidth, 330);

    // Untouched runs leave the file as it was.
    rig.restart();
    rig.restart();
    QCOMPARE(rig.ini(), ini);
}

void TestTXQ::sizeLimits()
{
    Rig rig(QByteArray("[XQ]\r\nX_W=152\r\nX_H=46\r\nX_L=-5000\r\nX_T=3000\r\n"));
    QCOMPARE(rig.XQ->size(), QSize(152, 46));
    // The stored corner is brought back onto the monitor: -5000 becomes 0, and 3000 becomes 1040 -
    // 46 = 994, the lowest place at which the window still ends within the second rectangle of
    // FakeScreens, which is 1040 high.
    QCOMPARE(rig.XQ->pos(), QPoint(0, 1040 - 46));
    rig.XQ->resize(1000, 1000);
    QCOMPARE(rig.XQ->size(), QSize(224, 272));
    rig.XQ->resize(10, 10);
    QCOMPARE(rig.XQ->size(), QSize(152, 46));

    // A stored size outside the limits is ignored, where resize() is clamped: 151 is one below the
    // minimum and gives way to the laid-out 224, while the height of 100 counts on its own.
    // Without a stored place the window opens at 20, 20.
    Rig wide(QByteArray("[XQ]\r\nX_W=151\r\nX_H=100\r\n"));
    QCOMPARE(wide.XQ->size(), QSize(224, 100));
    QCOMPARE(wide.XQ->pos(), QPoint(20, 20));
}

// An installed program reads and writes the user's files in a folder of the user's, and only its
// help beside itself.
void TestTXQ::usersFilesApartFromTheProgram()
{
    Rig rig(QByteArray("[Set]\r\nJikoku=1\r\n"), false);
    QTemporaryDir program;
    rig.XQ
        = std::make_unique<TXQ>(TXQ::Services{rig.clock, rig.boxes, rig.screens, rig.help}, Days);
    rig.XQ->setAlarmHandler(rig.alarm);
    rig.XQ->XTimer->stop();
    // The first folder is the program's, where the help belongs, and the second the user's, which
    // holds the settings. create() passes the same folder for both and could not tell them apart.
    rig.XQ->FormCreate(program.path().toStdString(), rig.folder.path().toStdString());

    QVERIFY(rig.XQ->RBjikoku->isChecked());
    QVERIFY(QDir(rig.folder.filePath("ダブルクリック")).exists());
    QCOMPARE(rig.XQ->helpFile(), program.filePath("XQTM.chm"));
    rig.XQ->RBjikan->click();
    rig.XQ->FormDestroy();
    QVERIFY(rig.ini().contains("Jikoku=0"));
    // The program's folder must still be empty, hidden files included, as an installed program may
    // have no right to write there.
    QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestTXQ::jikokuModeFromSettings()
{
    Rig rig(QByteArray("[Set]\r\nJikoku=5\r\nAHS=9\r\nAMS=30\r\n"));
    QVERIFY(rig.XQ->RBjikoku->isChecked());
    QVERIFY(rig.XQ->EdAH->isEnabled());
    QVERIFY(!rig.XQ->EdBH->isEnabled());
    QCOMPARE(rig.jikoku(), "9:30:0");
    // From 12:00:00.400 to 9:30:00 on the next day there are 21:29:59.6, and the fraction is cut
    // off, not rounded.
    QCOMPARE(rig.jikan(), "21:29:59");
}

void TestTXQ::outOfRangeStoredTimeIsReported_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("report");

    QTest::newRow("Jikan mode never reads the clock time")
        << QByteArray("[Set]\r\nJikoku=0\r\nAHS=25\r\n") << "";
    QTest::newRow("hour 25 in Jikoku mode")
        << QByteArray("[Set]\r\nJikoku=1\r\nAHS=25\r\n") << "時刻に変換できない値が渡されました.";
    QTest::newRow("second 60 in Jikoku mode")
        << QByteArray("[Set]\r\nJikoku=1\r\nASS=60\r\n") << "時刻に変換できない値が渡されました.";
}

void TestTXQ::outOfRangeStoredTimeIsReported()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, report);
    // The window is not created yet, since an exception from the Rig's constructor would take the
    // folder and the fakes with it and leave nothing to check.
    Rig rig(ini, false);
    // The text the default error report shows for an error that escapes the creation.
    QString reported;
    try {
        // XQ is assigned before FormCreate runs, so the window outlives the exception and can be
        // examined below.
        rig.create();
    } catch (const std::exception &e) {
        reported = ErrorReportText(QString::fromUtf8(e.what()));
    }
    QCOMPARE(reported, report);
    QVERIFY(rig.boxes.shown.empty());

    // After the report the window is as after any start: nothing counts, Pause is disabled, and
    // the help file is registered.
    QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stIni);
    QVERIFY(!rig.XQ->BtnQ->isEnabled());
    QVERIFY(rig.XQ->BtnStart->isEnabled());
    QCOMPARE(rig.XQ->helpFile(), rig.folder.filePath("XQTM.chm"));
    rig.XQ->FormKeyDown(Qt::Key_F1);
    QCOMPARE(rig.help.requests.size(), 1u);
    QCOMPARE(rig.help.requests[0].first, rig.folder.filePath("XQTM.chm"));
}

// The settings file is opened once at the start, whatever it holds; with no folder of the user's
// files, no file is read at all.
void TestTXQ::startReadsTheSettingsOnce()
{
    Rig rig(QByteArray("[XQ]\r\nX_W=200\r\nX_L=5\r\n[Set]\r\nJikoku=1\r\nAHS=9\r\n"), false);
    // The watch starts after the Rig has written the file and before create() opens it, so the
    // test's own writing is not counted. IN_NONBLOCK makes the read below fail once the queue is
    // empty, which ends the loop instead of blocking it.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(rig.folder.path()).constData(), IN_OPEN)
            >= 0);
    rig.create();
    QCOMPARE(rig.XQ->width(), 200);
    QCOMPARE(rig.jikoku(), "9:0:0");

    QStringList opened;
    // The bytes are read in place as inotify_event, so the buffer needs that type's alignment.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        // One read can return several events of different lengths. Each is a header followed by
        // len bytes of name, so the step to the next is the sum of both.
        for (char *at = buffer; at < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            if (event->len > 0)
                opened << QFile::decodeName(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    QCOMPARE(opened.count(QStringLiteral("XQTM.ini")), 1);
}

void TestTXQ::noFolderStartsWithTheDefaults()
{
    Rig rig(QByteArray(), false);
    // A missing folder joined to a file name could give a relative path, which the working folder
    // then completes. Pointing it at the folder with the strange file makes such a mistake
    // visible: Jikoku=1 would change the mode and BMS=9 the minutes.
    QVERIFY(QDir::setCurrent(rig.folder.path()));
    QFile strange(rig.folder.filePath("XQTM.ini"));
    QVERIFY(strange.open(QIODevice::WriteOnly));
    strange.write("[Set]\r\nJikoku=1\r\nBMS=9\r\n");
    strange.close();
    QVERIFY(QDir(rig.folder.path()).mkpath("ダブルクリック"));
    QFile other(rig.folder.filePath("ダブルクリック/note.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    rig.XQ
        = std::make_unique<TXQ>(TXQ::Services{rig.clock, rig.boxes, rig.screens, rig.help}, Days);
    rig.XQ->XTimer->stop();
    // The program's folder holds the strange file too, so the settings must not be taken from
    // there either.
    rig.XQ->FormCreate(rig.folder.path().toStdString(), std::string());
    QVERIFY(rig.XQ->RBjikan->isChecked());
    QCOMPARE(rig.jikan(), "0:3:0");
    QVERIFY(rig.XQ->DCFile.empty());
    QVERIFY(!rig.XQ->UseSound);
    rig.XQ->FormDestroy();
    // A write on closing would have replaced the 9 by the default in use, so its survival shows
    // that the file was left alone.
    QVERIFY(rig.ini().contains("BMS=9"));
}

void TestTXQ::storedSizeWithinLimits_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QSize>("size");

    // Limits: width 152 ... 224, height 46 ... 272, which is the laid-out size.
    QTest::newRow("no file keeps the laid-out size") << QByteArray() << QSize(224, 272);
    QTest::newRow("exactly the minimum width and height")
        << QByteArray("[XQ]\r\nX_W=152\r\nX_H=46\r\n") << QSize(152, 46);
    QTest::newRow("exactly the maximum width and height")
        << QByteArray("[XQ]\r\nX_W=224\r\nX_H=272\r\n") << QSize(224, 272);
    // Width and height are judged apart: 225 is dropped for the laid-out 224, while the height of
    // 100 is taken.
    QTest::newRow("one above the maximum width is ignored")
        << QByteArray("[XQ]\r\nX_W=225\r\nX_H=100\r\n") << QSize(224, 100);
    QTest::newRow("one below the minimum height is ignored")
        << QByteArray("[XQ]\r\nX_W=160\r\nX_H=45\r\n") << QSize(160, 272);
    QTest::newRow("negative width") << QByteArray("[XQ]\r\nX_W=-200\r\n") << QSize(224, 272);
    QTest::newRow("garbage keeps the size")
        << QByteArray("[XQ]\r\nX_W=wide\r\nX_H=1.5\r\n") << QSize(224, 272);
    // The $ marks a hexadecimal number: A0 is 10 * 16 = 160, which lies within 152 to 224.
    QTest::newRow("hexadecimal width") << QByteArray("[XQ]\r\nX_W=$A0\r\n") << QSize(160, 272);
}

void TestTXQ::storedSizeWithinLimits()
{
    QFETCH(QByteArray, ini);
    QFETCH(QSize, size);
    // The Rig writes a file for any array that is not null, even an empty one, so the row without
    // a file has to pass a null array.
    Rig rig(ini.isEmpty() ? QByteArray() : ini);
    QCOMPARE(rig.XQ->size(), size);
}

void TestTXQ::hints()
{
    Rig rig;
    const std::pair<QWidget *, QString> expected[] = {
        {rig.XQ->BtnMini, "時と分だけ"},
        {rig.XQ->BtnMax, "標準の大きさ"},
        {rig.XQ->BtnStart, "タイマーのスタート"},
        {rig.XQ->BtnEnd, "閉じる"},
        {rig.XQ->BtnR, "時刻・時間のセットから"},
        {rig.XQ->BtnQ, "カウントダウンの停止"},
        {rig.XQ->EdAH, ""},
    };
    for (const auto &[control, hint] : expected)
        QCOMPARE(rig.XQ->BalloonHint1->hint(control), hint);
}

void TestTXQ::screenReaderNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("names"); // the control's own, then its parts'

    QTest::newRow("Jikoku hour") << "EdAH" << QStringList{"時刻 時"};
    QTest::newRow("Jikoku minute") << "EdAM" << QStringList{"時刻 分"};
    QTest::newRow("Jikoku second") << "EdAS" << QStringList{"時刻 秒"};
    QTest::newRow("Jikan hour") << "EdBH" << QStringList{"時間 時"};
    QTest::newRow("Jikan minute") << "EdBM" << QStringList{"時間 分"};
    QTest::newRow("Jikan second") << "EdBS" << QStringList{"時間 秒"};
    // A spinner bears the name of its field. Its two arrows follow, the one that increases (増やす)
    // before the one that decreases (減らす).
    QTest::newRow("Jikoku hour spinner")
        << "UAH" << QStringList{"時刻 時", "時刻 時 を増やす", "時刻 時 を減らす"};
    QTest::newRow("Jikoku second spinner")
        << "UAS" << QStringList{"時刻 秒", "時刻 秒 を増やす", "時刻 秒 を減らす"};
    QTest::newRow("Jikan minute spinner")
        << "UBM" << QStringList{"時間 分", "時間 分 を増やす", "時間 分 を減らす"};
    QTest::newRow("Jikoku mode") << "RBjikoku" << QStringList{"時刻"};
    QTest::newRow("Jikan mode") << "RBjikan" << QStringList{"時間"};
    // The size buttons have no text of their own, so their name is the same as their hint.
    QTest::newRow("compact size") << "BtnMini" << QStringList{"時と分だけ"};
    QTest::newRow("full size") << "BtnMax" << QStringList{"標準の大きさ"};
}

void TestTXQ::screenReaderNames()
{
    QFETCH(QString, control);
    QFETCH(QStringList, names);
    Rig rig;
    QAccessibleInterface *a
        = QAccessible::queryAccessibleInterface(rig.XQ->findChild<QWidget *>(control));
    QVERIFY(a);
    QStringList read{a->text(QAccessible::Name)};
    for (int i = 0; i < a->childCount(); ++i)
        read << a->child(i)->text(QAccessible::Name);
    QCOMPARE(read, names);
}

void TestTXQ::everyControlIsNamedAndDescribed()
{
    Rig rig;
    QStringList fieldNames;
    QStringList arrowNames;
    for (QWidget *w : rig.XQ->findChildren<QWidget *>()) {
        // Buttons count even if they refuse the focus, as the arrows of a spinner may, since a
        // screen reader can still find and press them.
        const bool reached
            = w->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(w) != nullptr;
        if (!reached)
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        QVERIFY(a);
        const QByteArray which
            = w->objectName().toUtf8() + " of " + w->parent()->objectName().toUtf8();
        QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(), which);
        QCOMPARE(a->text(QAccessible::Description), rig.XQ->BalloonHint1->hint(w));
        if (qobject_cast<QLineEdit *>(w))
            fieldNames << a->text(QAccessible::Name);
        if (qobject_cast<UpDown *>(w->parent()))
            arrowNames << a->text(QAccessible::Name);
    }
    // Six fields, and two arrows for each of the six spinners. The counts are compared before and
    // after duplicates are removed: first to show that the loop met them all, then that no two
    // share a name.
    QCOMPARE(fieldNames.size(), 6);
    QCOMPARE(arrowNames.size(), 12);
    fieldNames.removeDuplicates();
    arrowNames.removeDuplicates();
    QCOMPARE(fieldNames.size(), 6);
    QCOMPARE(arrowNames.size(), 12);
}

QTEST_MAIN(TestTXQ)
#include "test_txq.moc"
