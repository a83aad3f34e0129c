/*
 * Drives the countdown engine with a fake clock and a fake view and checks what it shows, stores
 * and does. A test builds a Rig, fills the input fields, calls a click handler, and then
 * alternates moving the clock with calling the timer handler, so hours pass without waiting. Time,
 * engine state and recorded output live in that Rig, so nothing carries over from one test to the
 * next. Message box and alarm hooks run callbacks inside the engine's own call, which is how ticks
 * during an open dialog are reproduced. The clock must be set, and a jump armed, before the call
 * that is to see it.
 */
#include "engine/ConvertError.h"
#include "engine/Countdown.h"
#include "tests/engine/FakeClock.h"
#include "tests/engine/FakeView.h"

#include <QDateTime>
#include <QTest>

#include <cmath>

namespace {

// Sunday comes first, so the Tuesday the Rig starts on picks the third entry, 火, in the caption.
const WeekdayNames Days{"日", "月", "火", "水", "木", "金", "土"};

// The engine, its fake window and a stopped clock at 2026-12-15 (a Tuesday) 12:00:00.400.
struct Rig
{
    // Declaration order matters: the clock and the view are constructed before the engine that
    // receives them, and destroyed after it.
    FakeClock clock;
    FakeView view;
    // One fake fills both view arguments, so whatever the engine sends through either can be
    // checked on a single object.
    Countdown engine{view, view, clock, Days};

    Rig()
    {
        // The clock is set before the engine's first calls because the caption and the previews
        // depend on it. The 400 ms keep ticks off the second boundary, so a test can tell rounding
        // up from cutting down.
        clock.set(2026, 12, 15, 12, 0, 0, 400);
        engine.DateCaption();
        engine.ResetTimer();
    }
    // Moves the clock first and then runs the timer handler, so the handler sees the later time.
    // The default step keeps the millisecond part: 12:00:00.400 becomes 12:00:01.400. A step of 0
    // runs the handler with time standing still.
    void tick(std::int64_t afterMs = 1000)
    {
        clock.advance(afterMs);
        engine.XTimerTimer();
    }
    // Fills the duration fields only. The mode flag stays as it is, so the view must still be in
    // Jikan mode, as it is in a new Rig.
    void setJikan(const char *h, const char *m, const char *s)
    {
        view.setEdit(EditId::EdBH, h);
        view.setEdit(EditId::EdBM, m);
        view.setEdit(EditId::EdBS, s);
    }
    // Also switches the mode flag, since Start reads the fields of the selected mode. The flag is
    // set directly, without the engine's mode click handler, so the panels don't change here.
    void setJikoku(const char *h, const char *m, const char *s)
    {
        view.jikoku = true;
        view.setEdit(EditId::EdAH, h);
        view.setEdit(EditId::EdAM, m);
        view.setEdit(EditId::EdAS, s);
    }
    // DecT must be EndT rounded to the millisecond, cut to its second, plus 999 ms.
    bool anchorHolds() const { return engine.DecT == engine.EndT - engine.EndT % 1000 + 999; }
};

// The remaining time the Jikan fields show with this many whole seconds left.
std::string jikanShowing(int seconds)
{
    return std::to_string(seconds / 3600) + ":" + std::to_string(seconds / 60 % 60) + ":"
           + std::to_string(seconds % 60);
}

// True only if both mode buttons, both input panels and Start are all off; one of them left on
// makes it false. BtnQ and BtnR are not covered and need their own checks.
bool locked(const FakeView &v)
{
    return !v.isEnabled(ControlId::RBjikoku) && !v.isEnabled(ControlId::RBjikan)
           && !v.panel(PanelId::PnlJikoku) && !v.panel(PanelId::PnlJikan)
           && !v.isEnabled(ControlId::BtnStart);
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name without the suffix. A new test must be declared here to run, and a
// renamed one must keep its pair in step.
class TestCountdown final : public QObject
{
    Q_OBJECT

private slots:
    void startupShowsClockAndPreview();
    void jikanCountsDownToTheAlarm();
    void jikokuTargets_data();
    void jikokuTargets();
    void jikanThroughMidnight();
    void jikanCountsRealTime_data();
    void jikanCountsRealTime();
    void jikokuFollowsTheLocalClock_data();
    void jikokuFollowsTheLocalClock();
    void newZoneShowsAtTheNextTick_data();
    void newZoneShowsAtTheNextTick();
    void rejectedInput_data();
    void rejectedInput();
    void longestJikanIsAccepted();
    void pauseAndResumeKeepsTheStoredDuration_data();
    void pauseAndResumeKeepsTheStoredDuration();
    void stopInTheAlarmSecondSuppressesTheAlarm();
    void redoInTheAlarmSecondRunsTheAlarmAtOnce();
    void nestedTicksInsideTheAlarmDialog();
    void captionFollowsTheDate();
    void resetTimerPreview_data();
    void resetTimerPreview();
    void outOfRangeStoredTimeRaises();
    void modeSelection();
};

void TestCountdown::startupShowsClockAndPreview()
{
    Rig rig;
    QCOMPARE(rig.view.caption, "15 日 (火)");
    QCOMPARE(rig.view.clock(), "12:0:0");
    // Jikan mode with the default 0:03:00: the Jikoku fields preview the resulting clock time.
    QCOMPARE(rig.view.jikan(), "0:3:0");
    QCOMPARE(rig.view.jikokuText(), "12:3:0");
    QCOMPARE(rig.engine.TimerST, TTimerST::stIni);
    QVERIFY(!rig.view.isEnabled(ControlId::BtnQ));
}

// Walks one countdown through all its states, one tick per step. Start at 12:00:00.400 with 3
// seconds puts the end at 12:00:03.400, so the third tick lands exactly on it. The alarm takes two
// further ticks: one runs the end hook, the next returns to stIni.
void TestCountdown::jikanCountsDownToTheAlarm()
{
    Rig rig;
    rig.setJikan("0", "0", "3");
    rig.engine.BtnStartClick();

    QCOMPARE(rig.engine.TimerST, TTimerST::stCount);
    QVERIFY(locked(rig.view));
    QVERIFY(rig.view.isEnabled(ControlId::BtnQ));
    QCOMPARE(rig.view.focused, static_cast<int>(ControlId::BtnR));
    QCOMPARE(rig.view.jikokuText(), "12:0:3");
    QVERIFY(rig.anchorHolds());
    QCOMPARE(
        (std::array<int, 3>{rig.engine.stored.BHS, rig.engine.stored.BMS, rig.engine.stored.BSS}),
        (std::array<int, 3>{0, 0, 3}));

    // The display rounds up: it shows 2 while between 1 and 2 seconds remain, 1 in the last.
    rig.tick();
    // Exactly 2.000 seconds remain here. Measured from DecT it is 3.999 - 1.400 = 2.599, which
    // cuts to the same 2.
    QCOMPARE(rig.view.jikan(), "0:0:2");
    rig.tick();
    QCOMPARE(rig.view.jikan(), "0:0:1");
    QCOMPARE(rig.view.alarmBegins, 0);

    rig.tick();
    QCOMPARE(rig.engine.TimerST, TTimerST::stAlarmBegin);
    QCOMPARE(rig.view.log.front(), "AlarmBegin 0:0:0"); // zeros shown before the hook runs
    QCOMPARE(rig.view.alarmEnds, 0);

    rig.tick();
    QCOMPARE(rig.engine.TimerST, TTimerST::stAlarmEnd);
    QCOMPARE(rig.view.alarmEnds, 1);
    rig.tick();
    QCOMPARE(rig.engine.TimerST, TTimerST::stIni);
    QCOMPARE(rig.view.clock(), "12:0:5");
}

// A row holds the clock at Start, the target, the remaining time shown right after Start and the
// exact distance to the alarm. That first display is cut down, not rounded up: 5,399.6 seconds
// show as 1:29:59, and half a second shows as 0:0:0.
void TestCountdown::jikokuTargets_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("jikanAtStart");
    QTest::addColumn<qint64>("msToAlarm");

    QTest::newRow("later today") << "12:00:00.400"
                                 << "13:30:00"
                                 << "1:29:59" << qint64(5'399'600);
    // The target 12:00:00.000 lies 400 ms back, so it means tomorrow: 86,400,000 - 400 =
    // 86,399,600 ms.
    QTest::newRow("the current second is already past") << "12:00:00.400"
                                                        << "12:00:00"
                                                        << "23:59:59" << qint64(86'399'600);
    // A target equal to the present moment still counts as today, so the distance is 0 and not a
    // whole day.
    QTest::newRow("the current second on the dot is today") << "12:00:00.000"
                                                            << "12:00:00"
                                                            << "0:0:0" << qint64(0);
    QTest::newRow("midnight from half a second before") << "23:59:59.500"
                                                        << "00:00:00"
                                                        << "0:0:0" << qint64(500);
    QTest::newRow("earlier clock time is tomorrow") << "12:00:00.400"
                                                    << "09:00:00"
                                                    << "20:59:59" << qint64(75'599'600);
}

void TestCountdown::jikokuTargets()
{
    QFETCH(QString, jikanAtStart);
    QFETCH(QString, now);
    QFETCH(QString, target);
    const QTime n = QTime::fromString(now, "hh:mm:ss.zzz");
    const QTime t = QTime::fromString(target, "hh:mm:ss");

    Rig rig;
    rig.clock.set(2026, 12, 15, n.hour(), n.minute(), n.second(), n.msec());
    // The handler runs once after the clock is moved, so the engine has met the row's time before
    // Start, as it would with a running timer.
    rig.engine.XTimerTimer();
    rig.setJikoku(QByteArray::number(t.hour()).constData(),
                  QByteArray::number(t.minute()).constData(),
                  QByteArray::number(t.second()).constData());
    rig.engine.BtnStartClick();
    QCOMPARE(rig.engine.TimerST, TTimerST::stCount);
    QCOMPARE(QString::fromStdString(rig.view.jikan()), jikanAtStart);
    QVERIFY(!rig.view.isEnabled(ControlId::BtnQ)); // Stop is for Jikan countdowns only
    QCOMPARE(
        (std::array<int, 3>{rig.engine.stored.AHS, rig.engine.stored.AMS, rig.engine.stored.ASS}),
        (std::array<int, 3>{t.hour(), t.minute(), t.second()}));

    // One millisecond before the alarm moment the countdown goes on; at the moment it begins.
    QFETCH(qint64, msToAlarm);
    // A distance of 0 has no millisecond before it: tick(msToAlarm - 1) would turn the clock back.
    // That row runs the handler with the clock unmoved, and the alarm must begin because reaching
    // the moment is enough.
    if (msToAlarm > 0) {
        rig.tick(msToAlarm - 1);
        QCOMPARE(rig.engine.TimerST, TTimerST::stCount);
        rig.tick(1);
    } else {
        rig.tick(0);
    }
    QCOMPARE(rig.engine.TimerST, TTimerST::stAlarmBegin);
    QCOMPARE(rig.view.alarmBegins, 1);
}

// Starts on a whole second, 23:50:00.000, so the end is 0:10:00.000 on the next day. The remaining
// time must run on across midnight while the clock digits and the caption change to the new date.
void TestCountdown::jikanThroughMidnight()
{
    Rig rig;
    rig.clock.set(2026, 12, 15, 23, 50, 0, 0);
    rig.engine.XTimerTimer();
    rig.setJikan("0", "20", "0");
    rig.engine.BtnStartClick();
    QCOMPARE(rig.view.jikokuText(), "0:10:0");
    QVERIFY(rig.anchorHolds());

    // One millisecond in, 19:59.999 remain and the display still rounds up to 0:20:0.
    rig.tick(1);
    QCOMPARE(rig.view.jikan(), "0:20:0");
    // The 1 ms already spent is taken off, which puts this tick exactly on 00:00:00.000.
    rig.tick(10 * 60'000 - 1); // midnight
    QCOMPARE(rig.view.jikan(), "0:10:0");
    QCOMPARE(rig.view.caption, "16 日 (水)");
    rig.tick(10 * 60'000 - 1000);
    QCOMPARE(rig.view.jikan(), "0:0:1");
    QCOMPARE(rig.view.clock(), "0:9:59");
    rig.tick(1000);
    QCOMPARE(rig.engine.TimerST, TTimerST::stAlarmBegin);
    QCOMPARE(rig.view.clock(), "0:10:0");
}

// The jump is what the local clock shifts by, jumpAfter the real time until then. Foreseen jumps
// are already part of the alarm time shown at Start; for the others the shown alarm time moves
// once the jump has happened.
void TestCountdown::jikanCountsRealTime_data()
{
    QTest::addColumn<QTime>("start");
    QTest::addColumn<qint64>("jumpAfter");
    QTest::addColumn<qint64>("jump");
    QTest::addColumn<bool>("foreseen");
    QTest::addColumn<QString>("alarmAtStart");
    QTest::addColumn<QString>("alarmAfterJump");

    // A two-minute Jikan started at the tick of `start`; ticks follow every second of real time.
    const qint64 hour = 3'600'000;
    // 1:59:10.400 + 49.6 seconds is 2:00:00.000, where the clock goes to 3:00. Two minutes after
    // the start is therefore 3:01:10.400, and that shows from the beginning.
    QTest::newRow("summer time begins")
        << QTime(1, 59, 10, 400) << qint64(49'600) << hour << true << "3:1:10"
        << "3:1:10";
    QTest::newRow("summer time ends")
        << QTime(2, 59, 10, 400) << qint64(49'600) << -hour << true << "2:1:10"
        << "2:1:10";
    QTest::newRow("clock set an hour forward")
        << QTime(12, 0, 0, 400) << qint64(30'500) << hour << false << "12:2:0"
        << "13:2:0";
    QTest::newRow("clock set an hour back")
        << QTime(12, 0, 0, 400) << qint64(30'500) << -hour << false << "12:2:0"
        << "11:2:0";
    QTest::newRow("clock set past the end")
        << QTime(12, 0, 0, 400) << qint64(30'500) << 3 * hour << false << "12:2:0"
        << "15:2:0";
    // A jump of less than a second can still change the digits: 12:02:00.400 + 0.700 =
    // 12:02:01.100, shown as 12:2:1.
    QTest::newRow("clock set forward within a second")
        << QTime(12, 0, 0, 400) << qint64(30'500) << qint64(700) << false << "12:2:0"
        << "12:2:1";
    QTest::newRow("a new zone 5:30 ahead")
        << QTime(12, 0, 0, 400) << qint64(30'500) << 5 * hour + hour / 2 << false << "12:2:0"
        << "17:32:0";
}

// Checks that a duration is measured in real time, whatever the local clock does, while the
// displayed alarm time follows the local clock.
void TestCountdown::jikanCountsRealTime()
{
    QFETCH(QTime, start);
    QFETCH(qint64, jumpAfter);
    QFETCH(qint64, jump);
    QFETCH(bool, foreseen);
    QFETCH(QString, alarmAtStart);
    QFETCH(QString, alarmAfterJump);

    Rig rig;
    rig.clock.set(2027, 3, 28, start.hour(), start.minute(), start.second(), start.msec());
    rig.engine.XTimerTimer();
    // Armed before Start, so a foreseen change is known when the alarm time is first worked out.
    // The clock stands still until the first tick, so the delay counts from the start of the
    // countdown.
    rig.clock.jumpAfter(jumpAfter, jump, foreseen);
    rig.setJikan("0", "2", "0");
    rig.engine.BtnStartClick();
    QCOMPARE(QString::fromStdString(rig.view.jikokuText()), alarmAtStart);

    // The time left goes down one second a tick through the jump; the alarm comes after exactly
    // two minutes of real time, and the Jikoku fields show the clock time it will come at.
    for (int tick = 1; tick < 120; ++tick) {
        rig.tick();
        QVERIFY2(rig.view.jikan() == jikanShowing(120 - tick),
                 qPrintable(QStringLiteral("tick %1 shows %2")
                                .arg(tick)
                                .arg(QString::fromStdString(rig.view.jikan()))));
        QCOMPARE(rig.engine.TimerST, TTimerST::stCount);
        // No jumpAfter value is a multiple of 1000, so a jump always falls between two ticks. With
        // 49,600, tick 49 still expects the old alarm time and tick 50 the new one.
        const QString expected = tick * 1000 < jumpAfter ? alarmAtStart : alarmAfterJump;
        QCOMPARE(QString::fromStdString(rig.view.jikokuText()), expected);
    }
    QCOMPARE(rig.view.alarmBegins, 0);
    rig.tick();
    QCOMPARE(rig.engine.TimerST, TTimerST::stAlarmBegin);
    QCOMPARE(rig.view.alarmBegins, 1);
    QCOMPARE(QString::fromStdString(rig.view.jikokuText()), alarmAfterJump);
}

// The counterpart for a target clock time: here a jump moves the alarm in real time, because the
// target is a reading of the local clock and not a duration.
void TestCountdown::jikokuFollowsTheLocalClock_data()
{
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("target");
    QTest::addColumn<qint64>("jumpAfter");
    QTest::addColumn<qint64>("jump");
    QTest::addColumn<bool>("foreseen");
    QTest::addColumn<int>("alarmTick");

    // Ticks come every second of real time from `start`; the alarm begins at the first tick at
    // which the local clock has reached the target.
    const qint64 hour = 3'600'000;
    // 2:30 never occurs on this day. Tick 59 reads 1:59:59.400 and tick 60 reads 3:00:00.400, the
    // first reading not before the target.
    QTest::newRow("the spring change skips the time")
        << QTime(1, 59, 0, 400) << QTime(2, 30, 0) << qint64(59'600) << hour << true << 60;
    // The target is reached at tick 30, before the clock goes back at 59.6 seconds. The alarm
    // belongs to this first 2:59:30, not to the one an hour later.
    QTest::newRow("the autumn change comes first")
        << QTime(2, 59, 0, 400) << QTime(2, 59, 30) << qint64(59'600) << -hour << true << 30;
    QTest::newRow("a new zone ahead skips the time")
        << QTime(12, 59, 0, 400) << QTime(13, 30, 0) << qint64(9'500) << 5 * hour + hour / 2
        << false << 10;
    // Without the jump, tick 60 would reach 13:00:00. The clock goes back an hour after 9.5
    // seconds, which adds 3,600 ticks: 3,660 in all.
    QTest::newRow("a new zone behind delays the time")
        << QTime(12, 59, 0, 400) << QTime(13, 0, 0) << qint64(9'500) << -hour << false << 3660;
}

void TestCountdown::jikokuFollowsTheLocalClock()
{
    QFETCH(QTime, start);
    QFETCH(QTime, target);
    QFETCH(qint64, jumpAfter);
    QFETCH(qint64, jump);
    QFETCH(bool, foreseen);
    QFETCH(int, alarmTick);

    Rig rig;
    rig.clock.set(2027, 3, 28, start.hour(), start.minute(), start.second(), start.msec());
    rig.engine.XTimerTimer();
    rig.clock.jumpAfter(jumpAfter, jump, foreseen);
    rig.setJikoku(QByteArray::number(target.hour()).constData(),
                  QByteArray::number(target.minute()).constData(),
                  QByteArray::number(target.second()).constData());
    rig.engine.BtnStartClick();
    QCOMPARE(rig.engine.TimerST, TTimerST::stCount);
    // Checks the state after each tick, so an early alarm fails with its tick number instead of
    // going unnoticed until the end.
    for (int tick = 1; tick < alarmTick; ++tick) {
        rig.tick();
        QVERIFY2(rig.engine.TimerST == TTimerST::stCount,
                 qPrintable(QStringLiteral("alarm at tick %1").arg(tick)));
    }
    rig.tick();
    QCOMPARE(rig.engine.TimerST, TTimerST::stAlarmBegin);
    const LocalTime now = rig.clock.read().local;
    // A plain time-of-day comparison is enough because no row crosses midnight between its start
    // and its alarm.
    QVERIFY(QTime(now.hour, now.min, now.sec) >= target);
}

// Rows cross a date line in both directions. 19,800,000 ms is 5:30, so 21:00:01 becomes 2:30:01 on
// the 16th; -18,000,000 ms is five hours back, so 0:10:01 becomes 19:10:01 on the 15th.
void TestCountdown::newZoneShowsAtTheNextTick_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<qint64>("jump");
    QTest::addColumn<QString>("captionBefore");
    QTest::addColumn<QString>("alarmBefore");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("alarm");

    // A two-hour Jikan runs; half a second after its start the system's time zone changes.
    QTest::newRow("ahead into the next day") << QDateTime(QDate(2026, 12, 15), QTime(21, 0, 0, 400))
                                             << qint64(19'800'000) << "15 日 (火)"
                                             << "23:0:0"
                                             << "2:30:1"
                                             << "16 日 (水)"
                                             << "4:30:0";
    QTest::newRow("behind into the day before")
        << QDateTime(QDate(2026, 12, 16), QTime(0, 10, 0, 400)) << qint64(-18'000'000)
        << "16 日 (水)"
        << "2:10:0"
        << "19:10:1"
        << "15 日 (火)"
        << "21:10:0";
}

// One tick after the zone change, the digits, the caption and the alarm time must all be in the
// new zone, while the remaining time has lost just one second. The caption must be able to go back
// a day as well as forward.
void TestCountdown::newZoneShowsAtTheNextTick()
{
    QFETCH(QDateTime, start);
    QFETCH(qint64, jump);
    Rig rig;
    const QDate d = start.date();
    const QTime t = start.time();
    rig.clock.set(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
    rig.engine.XTimerTimer();
    rig.setJikan("2", "0", "0");
    rig.engine.BtnStartClick();
    QTEST(QString::fromStdString(rig.view.caption), "captionBefore");
    QTEST(QString::fromStdString(rig.view.jikokuText()), "alarmBefore");

    rig.clock.jumpAfter(500, jump, false);
    rig.tick();
    QTEST(QString::fromStdString(rig.view.clock()), "digits");
    QTEST(QString::fromStdString(rig.view.caption), "caption");
    QTEST(QString::fromStdString(rig.view.jikokuText()), "alarm");
    QCOMPARE(rig.view.jikan(), "1:59:59");
}

// Each row has at least one field that can't be used, or a duration of zero. Zero is refused only
// as a duration: as a target, 0:0:0 is midnight and is accepted in jikokuTargets.
void TestCountdown::rejectedInput_data()
{
    QTest::addColumn<bool>("jikoku");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("jikoku hour 24") << true << QStringList{"24", "0", "0"};
    QTest::newRow("jikoku minute 60") << true << QStringList{"1", "60", "0"};
    QTest::newRow("jikoku empty second") << true << QStringList{"1", "0", ""};
    QTest::newRow("jikoku two bad fields give one box") << true << QStringList{"99", "99", "0"};
    QTest::newRow("jikan hour 24") << false << QStringList{"24", "0", "0"};
    QTest::newRow("jikan minus one") << false << QStringList{"0", "-1", "0"};
    QTest::newRow("jikan trailing blank") << false << QStringList{"0", "1 ", "0"};
    QTest::newRow("jikan zero duration") << false << QStringList{"0", "00", "0"};
}

// A refused Start must leave no trace: one error box, then the same state, typed text and stored
// times as before.
void TestCountdown::rejectedInput()
{
    QFETCH(bool, jikoku);
    QFETCH(QStringList, fields);
    Rig rig;
    const StoredTimes before = rig.engine.stored;
    int ticksInBox = 0;
    // Runs while the box is open, inside BtnStartClick. The tick in here checks that the timer
    // handler can run at that point without starting a count or overwriting the typed fields.
    rig.view.insideBox = [&] {
        rig.tick();
        ++ticksInBox;
    };
    if (jikoku)
        rig.setJikoku(qPrintable(fields[0]), qPrintable(fields[1]), qPrintable(fields[2]));
    else
        rig.setJikan(qPrintable(fields[0]), qPrintable(fields[1]), qPrintable(fields[2]));
    // A copy taken before Start, so the later comparison also catches a field that was tidied up,
    // such as "00" turned into "0".
    const auto typed = rig.view.edits;

    rig.engine.BtnStartClick();

    QCOMPARE(rig.view.boxes.size(), 1u);
    const FakeView::Box &box = rig.view.boxes.front();
    QVERIFY(box.error);
    QCOMPARE(QString::fromStdString(box.text), QStringLiteral("入力した数字が間違っています。"));
    QCOMPARE(box.x, FakeView::Left);
    QCOMPARE(box.y, FakeView::Top + 50);
    QCOMPARE(ticksInBox, 1);
    QCOMPARE(rig.engine.TimerST, TTimerST::stIni);
    QVERIFY(rig.view.isEnabled(ControlId::BtnStart));
    QCOMPARE(rig.view.edits, typed);
    QVERIFY(rig.engine.stored == before);
}

// The upper limit of a duration, one second below the refused hour 24. The end falls on the next
// day, at 11:59:59.400.
void TestCountdown::longestJikanIsAccepted()
{
    Rig rig;
    rig.setJikan("23", "59", "59");
    rig.engine.BtnStartClick();
    QCOMPARE(rig.engine.TimerST, TTimerST::stCount);
    rig.tick();
    QCOMPARE(rig.view.jikan(), "23:59:58");
    QVERIFY(rig.view.boxes.empty());
}

void TestCountdown::pauseAndResumeKeepsTheStoredDuration_data()
{
    QTest::addColumn<qint64>("jumpWhilePaused");
    QTest::addColumn<qint64>("jumpAfterResume");

    QTest::newRow("steady clock") << qint64(0) << qint64(0);
    QTest::newRow("clock an hour on while paused") << qint64(3'600'000) << qint64(0);
    QTest::newRow("clock an hour back after the resume") << qint64(0) << qint64(-3'600'000);
}

// BtnQClick stops the count, shows a notice and, once that closes, starts again from the remaining
// time in the fields. The time spent in the notice must not count, and neither may a clock jump
// during it or after it.
void TestCountdown::pauseAndResumeKeepsTheStoredDuration()
{
    QFETCH(qint64, jumpWhilePaused);
    QFETCH(qint64, jumpAfterResume);
    Rig rig;
    rig.setJikan("0", "10", "0");
    rig.engine.BtnStartClick();
    rig.tick(4 * 60'000 + 30'000); // 5:30 to go
    QCOMPARE(rig.view.jikan(), "0:5:30");

    std::string shownInsideBox;
    rig.view.insideBox = [&] {
        QCOMPARE(rig.engine.TimerST, TTimerST::stIni);
        // The jump falls halfway through the 60 ticks, between the 30th and the 31st.
        rig.clock.jumpAfter(30'500, jumpWhilePaused, false);
        for (int i = 0; i < 60; ++i)
            rig.tick(); // a minute passes with the notice open; the fields stay frozen
        shownInsideBox = rig.view.jikan();
        // Armed while the notice is still open but due 500 ms later. Time stands still until the
        // next tick, so the jump comes after the resume and before the first tick of the new
        // count.
        rig.clock.jumpAfter(500, jumpAfterResume, false);
    };
    rig.engine.BtnQClick();

    QCOMPARE(rig.view.boxes.size(), 1u);
    const FakeView::Box &box = rig.view.boxes.front();
    QVERIFY(!box.error);
    QCOMPARE(QString::fromStdString(box.text),
             QStringLiteral("カウントダウンを停止しました。ＯＫとすると、\r\n停止時の残り時間でカウ"
                            "ントダウンを始めます。"));
    QCOMPARE(box.x, FakeView::Left - 30);
    QCOMPARE(box.y, FakeView::Top + FakeView::BottomTop);
    QCOMPARE(shownInsideBox, "0:5:30");

    QCOMPARE(rig.engine.TimerST, TTimerST::stCount);
    QVERIFY(locked(rig.view));
    QVERIFY(rig.anchorHolds());
    rig.tick();
    QCOMPARE(rig.view.jikan(), "0:5:29");
    // The stored duration is the one first started, not the remaining time.
    QCOMPARE(
        (std::array<int, 3>{rig.engine.stored.BHS, rig.engine.stored.BMS, rig.engine.stored.BSS}),
        (std::array<int, 3>{0, 10, 0}));

    // The tick after the resume left 5:29.000, or 329,000 ms. This step of 328,999 ms leaves 1 ms,
    // so the count must still be running.
    rig.tick(5 * 60'000 + 28'999);
    QCOMPARE(rig.engine.TimerST, TTimerST::stCount);
    rig.tick(1);
    QCOMPARE(rig.engine.TimerST, TTimerST::stAlarmBegin);
    // Redo brings back the duration first started, 10 minutes, and not the 5:30 the second count
    // ran on.
    rig.engine.BtnRClick();
    QCOMPARE(rig.view.jikan(), "0:10:0");
}

// In the alarm second the fields already show 0:0:0. Stop leaves the alarm state, and the resume
// that follows reads those zeros and is refused as a zero duration.
void TestCountdown::stopInTheAlarmSecondSuppressesTheAlarm()
{
    Rig rig;
    rig.setJikan("0", "0", "2");
    rig.engine.BtnStartClick();
    rig.tick();
    rig.tick();
    QCOMPARE(rig.engine.TimerST, TTimerST::stAlarmBegin);

    rig.engine.BtnQClick();
    QCOMPARE(rig.view.boxes.size(), 2u); // the notice, then the rejected 0 0 0
    QVERIFY(!rig.view.boxes[0].error);
    QVERIFY(rig.view.boxes[1].error);
    QCOMPARE(rig.engine.TimerST, TTimerST::stIni);
    // The refused resume leaves the controls as they were during the count, so BtnR is the way
    // back to a new Start, as checked below.
    QVERIFY(locked(rig.view));
    QVERIFY(rig.view.isEnabled(ControlId::BtnQ));

    rig.tick();
    rig.tick();
    // Stop took the state out of stAlarmBegin, so later ticks have no alarm left to finish.
    QCOMPARE(rig.view.alarmEnds, 0);

    rig.engine.BtnRClick();
    QVERIFY(rig.view.isEnabled(ControlId::BtnStart));
    QVERIFY(rig.view.panel(PanelId::PnlJikan));
    QVERIFY(!rig.view.isEnabled(ControlId::BtnQ));
}

// Redo doesn't wait for the next tick: it runs the end hook within the click, and resets after the
// hook returns. The state inside the hook is stAlarmEnd, so a tick arriving there can't begin the
// same hook again.
void TestCountdown::redoInTheAlarmSecondRunsTheAlarmAtOnce()
{
    Rig rig;
    rig.setJikan("0", "0", "1");
    rig.engine.BtnStartClick();
    rig.tick();
    QCOMPARE(rig.engine.TimerST, TTimerST::stAlarmBegin);

    // Starts as a value the hook must not see, so the later check also fails if the callback never
    // ran.
    TTimerST insideDialog = TTimerST::stIni;
    rig.view.insideAlarmEnd = [&] {
        insideDialog = rig.engine.TimerST;
    };
    rig.engine.BtnRClick();

    QCOMPARE(rig.view.alarmEnds, 1);
    QCOMPARE(insideDialog, TTimerST::stAlarmEnd);
    QCOMPARE(rig.engine.TimerST, TTimerST::stIni);
    QVERIFY(rig.view.isEnabled(ControlId::BtnStart));
    QCOMPARE(rig.view.focused, static_cast<int>(ControlId::BtnStart));
    QCOMPARE(rig.view.jikan(), "0:0:1");
}

// The second tick opens the alarm dialog, and three more ticks arrive before that call returns.
// They must keep the clock going without opening the dialog again; the first of them already takes
// the state to stIni.
void TestCountdown::nestedTicksInsideTheAlarmDialog()
{
    Rig rig;
    rig.setJikan("0", "0", "1");
    rig.engine.BtnStartClick();
    std::vector<TTimerST> states;
    rig.view.insideAlarmEnd = [&] {
        for (int i = 0; i < 3; ++i) {
            rig.tick();
            states.push_back(rig.engine.TimerST);
        }
        QCOMPARE(rig.view.jikan(), "0:0:0"); // the zeros stay while the dialog is open
        rig.engine.BtnRClick();              // what the dialog's OK leads to
    };
    rig.tick();
    rig.tick();

    QCOMPARE(rig.view.alarmEnds, 1);
    QCOMPARE(states, (std::vector<TTimerST>{TTimerST::stIni, TTimerST::stIni, TTimerST::stIni}));
    // The outer tick began at 12:00:02.400 and returns last. Its older time must not be drawn over
    // the 12:0:5 from the nested ticks, nor may its state replace the stIni reached inside the
    // dialog.
    QCOMPARE(rig.view.clock(), "12:0:5");
    QCOMPARE(rig.engine.TimerST, TTimerST::stIni);
    QCOMPARE(rig.view.jikan(), "0:0:1");
}

// The caption changes on the tick that reaches midnight exactly. NextDate is the day after the one
// shown, and after a gap of several days it must be taken from the current date, not moved on by
// one day.
void TestCountdown::captionFollowsTheDate()
{
    Rig rig;
    rig.clock.set(2026, 12, 15, 23, 59, 59, 900);
    rig.engine.XTimerTimer();
    QCOMPARE(rig.view.caption, "15 日 (火)");
    rig.tick(100);
    QCOMPARE(rig.view.caption, "16 日 (水)");
    QCOMPARE(rig.engine.NextDate, MSecsOf({2026, 12, 17}));

    // After a sleep of several days the caption shows the current day at once.
    rig.clock.set(2026, 12, 20, 8, 0, 0);
    rig.engine.XTimerTimer();
    QCOMPARE(rig.view.caption, "20 日 (日)");
    QCOMPARE(rig.engine.NextDate, MSecsOf({2026, 12, 21}));
}

void TestCountdown::resetTimerPreview_data()
{
    QTest::addColumn<bool>("jikoku");
    QTest::addColumn<QString>("jikoku_fields");
    QTest::addColumn<QString>("jikan_fields");

    // The clock reads 12:00:00.400; stored Jikoku 9:00:00 and Jikan 1:02:03.
    QTest::newRow("jikoku past today previews tomorrow") << true << "9:0:0"
                                                         << "20:59:59";
    QTest::newRow("jikan previews the end clock time") << false << "13:2:3"
                                                       << "1:2:3";
}

// Only the fields of the mode not selected are calculated. 9:00:00 has passed at 12:00:00.400, so
// 20:59:59.6 remain, cut to 20:59:59; in Jikan mode 12:00:00.400 + 1:02:03 shows as 13:2:3.
void TestCountdown::resetTimerPreview()
{
    QFETCH(QString, jikoku_fields);
    QFETCH(QString, jikan_fields);
    QFETCH(bool, jikoku);
    Rig rig;
    rig.engine.stored = StoredTimes{9, 0, 0, 1, 2, 3};
    rig.view.jikoku = jikoku;
    // State and button are put into a running count by hand, so the checks at the end prove that
    // the reset changed them back.
    rig.engine.TimerST = TTimerST::stCount;
    rig.view.enabled[static_cast<std::size_t>(ControlId::BtnQ)] = true;
    rig.engine.EndT
        = rig.engine.NowT + 10 * MSecsPerDay; // far away: the reset's own tick must not alarm

    rig.engine.ResetTimer();
    QCOMPARE(QString::fromStdString(rig.view.jikokuText()), jikoku_fields);
    QCOMPARE(QString::fromStdString(rig.view.jikan()), jikan_fields);
    QCOMPARE(rig.engine.TimerST, TTimerST::stIni);
    QVERIFY(!rig.view.isEnabled(ControlId::BtnQ));
}

// An hour of 25 can't be converted when its mode is selected. The reset must still reach its last
// steps and also pass the exception on to the caller, for a direct call as well as through Redo.
void TestCountdown::outOfRangeStoredTimeRaises()
{
    Rig rig;
    rig.engine.stored.AHS = 25;
    rig.view.jikoku = false;
    rig.engine.ResetTimer(); // the other mode's values cause nothing

    rig.view.jikoku = true;
    rig.engine.TimerST = TTimerST::stCount;
    rig.view.enabled[static_cast<std::size_t>(ControlId::BtnQ)] = true;
    try {
        rig.engine.ResetTimer();
        // Reached only if nothing was thrown; it records the failure and leaves the test.
        QFAIL("no conversion error");
    } catch (const EConvertError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("時刻に変換できない値が渡されました"));
    }
    // The reset's last steps ran all the same: nothing counts, and Pause is disabled.
    QCOMPARE(rig.engine.TimerST, TTimerST::stIni);
    QVERIFY(!rig.view.isEnabled(ControlId::BtnQ));

    // Redo after a countdown offers Start again, error or not.
    rig.engine.TimerST = TTimerST::stCount;
    // Start is disabled by hand as in a running count, so finding it enabled afterwards shows that
    // Redo did it despite the exception.
    rig.view.enabled[static_cast<std::size_t>(ControlId::BtnStart)] = false;
    QVERIFY_THROWS_EXCEPTION(EConvertError, rig.engine.BtnRClick());
    QCOMPARE(rig.engine.TimerST, TTimerST::stIni);
    QVERIFY(rig.view.isEnabled(ControlId::BtnStart));
    QCOMPARE(rig.view.focused, static_cast<int>(ControlId::BtnStart));
}

// The handler goes by the view's mode flag, so the same call serves both directions and the flag
// has to be set before it. Exactly one panel is on after each call.
void TestCountdown::modeSelection()
{
    Rig rig;
    rig.view.jikoku = true;
    rig.engine.RBjikokuClick();
    QVERIFY(rig.view.panel(PanelId::PnlJikoku));
    QVERIFY(!rig.view.panel(PanelId::PnlJikan));
    rig.view.jikoku = false;
    rig.engine.RBjikokuClick();
    QVERIFY(!rig.view.panel(PanelId::PnlJikoku));
    QVERIFY(rig.view.panel(PanelId::PnlJikan));
    QCOMPARE(rig.engine.TimerST, TTimerST::stIni);
}

// Supplies a main that runs the tests without a GUI application, so no display is needed. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCountdown)
#include "test_countdown.moc"
