#include "engine/Countdown.h"
#include "engine/TickSchedule.h"
#include "tests/engine/FakeClock.h"
#include "tests/engine/FakeView.h"

#include <QTest>

#include <string>
#include <vector>

namespace {

const WeekdayNames Days{"日", "月", "火", "水", "木", "金", "土"};

// Local milliseconds of a clock time on 2026-12-15, or days after it.
qint64 at(int h, int m, int s, int ms, int days = 0)
{
    FakeClock clock;
    clock.set(2026, 12, 15 + days, h, m, s, ms);
    return clock.msecs();
}

// A Jikan end as the engine computes it: the duration added to the latest tick's moment.
std::int64_t jikanEnd(std::int64_t tick, int seconds)
{
    return tick + seconds * 1000LL;
}

// The engine with a fake window and clock, started at a tick and then armed by a click.
struct Run
{
    FakeClock clock;
    FakeView view;
    Countdown engine{view, view, clock, Days};
    // One line per tick: the fields, the alarm calls so far and the state.
    std::vector<std::string> lines;
    std::vector<std::int64_t> tickTimes;
    std::int64_t alarmAt = -1;

    Run() = default;
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    void begin(std::int64_t firstTick)
    {
        clock.advance(firstTick - clock.msecs());
        engine.DateCaption();
        engine.ResetTimer();
    }
    void click(std::int64_t when, bool jikoku, int h, int m, int s)
    {
        clock.advance(when - clock.msecs());
        view.jikoku = jikoku;
        const EditId first = jikoku ? EditId::EdAH : EditId::EdBH;
        view.setEdit(first, std::to_string(h));
        view.setEdit(static_cast<EditId>(static_cast<int>(first) + 1), std::to_string(m));
        view.setEdit(static_cast<EditId>(static_cast<int>(first) + 2), std::to_string(s));
        engine.BtnStartClick();
    }
    void tickAt(std::int64_t when)
    {
        clock.advance(when - clock.msecs());
        engine.XTimerTimer();
        tickTimes.push_back(when);
        if (alarmAt < 0 && view.alarmBegins > 0)
            alarmAt = when;
        lines.push_back(view.jikan() + " | " + view.jikokuText() + " | "
                        + std::to_string(view.alarmBegins) + " " + std::to_string(view.alarmEnds)
                        + " " + std::to_string(static_cast<int>(engine.TimerST)));
    }
    bool done() const { return view.alarmEnds > 0 && engine.TimerST == TTimerST::stIni; }
};

struct Scenario
{
    std::int64_t tick; // the tick before the click
    bool jikoku;
    int h, m, s;
};

// The sequence with ticks one second apart from the tick that armed the countdown, so on the
// seconds before EndT, as a free-running one-second timer in step with that tick gives it.
void everySecond(Run &run, const Scenario &c)
{
    run.begin(c.tick);
    run.click(c.tick + 1, c.jikoku, c.h, c.m, c.s);
    for (std::int64_t t = c.tick + 1000; !run.done() && run.lines.size() < 200; t += 1000)
        run.tickAt(t);
}

// The same with each tick at the moment the schedule picks after the one before.
void scheduled(Run &run, const Scenario &c)
{
    run.begin(c.tick);
    run.click(c.tick + 1, c.jikoku, c.h, c.m, c.s);
    while (!run.done() && run.lines.size() < 200) {
        const std::int64_t now = run.clock.msecs();
        run.tickAt(std::max(NextTickAt(now, run.engine), now));
    }
}

} // namespace

class TestTickSchedule final : public QObject
{
    Q_OBJECT

private slots:
    void nextTick_data();
    void nextTick();
    void alarmTickFindsNowAtOrAfterEnd();
    void countdownLooksAsBefore_data();
    void countdownLooksAsBefore();
    void everyPhaseOfTheArmingTick();
    void jikanThroughAClockJump_data();
    void jikanThroughAClockJump();
    void localTimeRoundTrip();
};

void TestTickSchedule::nextTick_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("EndT");
    QTest::addColumn<qint64>("NowT");
    QTest::addColumn<qint64>("due");

    const int ini = static_cast<int>(TTimerST::stIni);
    const int count = static_cast<int>(TTimerST::stCount);
    const int begin = static_cast<int>(TTimerST::stAlarmBegin);
    const int end = static_cast<int>(TTimerST::stAlarmEnd);
    const qint64 none = 0;
    const qint64 whole = at(12, 0, 10, 0);                // a Jikoku end
    const qint64 jikan = jikanEnd(at(12, 0, 0, 437), 10); // 12:00:10.437
    const qint64 late = jikanEnd(at(12, 0, 0, 998), 10);  // 12:00:10.998
    const qint64 alarmTick = at(12, 0, 10, TickMargin);   // the alarm-begin tick's NowT

    QTest::newRow("idle, inside a second")
        << at(12, 0, 0, 400) << ini << none << none << at(12, 0, 1, TickMargin);
    QTest::newRow("idle, right after its tick")
        << at(12, 0, 1, 3) << ini << none << none << at(12, 0, 2, TickMargin);
    QTest::newRow("idle, a command before this second's tick")
        << at(12, 0, 1, 1) << ini << none << none << at(12, 0, 1, TickMargin);
    QTest::newRow("idle, into the next day")
        << at(23, 59, 59, 500) << ini << none << none << at(0, 0, 0, TickMargin, 1);
    QTest::newRow("dialog open, the clock's seconds")
        << at(12, 0, 11, 40) << end << whole << alarmTick << at(12, 0, 12, TickMargin);

    QTest::newRow("counting, whole end, first tick")
        << at(12, 0, 0, 500) << count << whole << none << at(12, 0, 1, TickMargin);
    QTest::newRow("counting, whole end, the alarm tick")
        << at(12, 0, 9, 3) << count << whole << none << at(12, 0, 10, TickMargin);
    QTest::newRow("counting, fractional end, on its seconds")
        << at(12, 0, 5, 100) << count << jikan << none << at(12, 0, 5, 437 + TickMargin);
    QTest::newRow("counting, fractional end, the alarm tick")
        << at(12, 0, 9, 440) << count << jikan << none << at(12, 0, 10, 437 + TickMargin);
    // Past 12:00:05.999 the display would already show 4 of the 5 seconds left.
    QTest::newRow("counting, end late in its second")
        << at(12, 0, 5, 0) << count << late << none << at(12, 0, 5, 999);
    QTest::newRow("counting, end late in its second, the alarm tick")
        << at(12, 0, 9, 999) << count << late << none << at(12, 0, 11, 1);
    // The tick that armed it showed all ten seconds; the next shows nine.
    QTest::newRow("counting, just armed at a tick")
        << at(12, 0, 0, 4) << count << qint64(jikanEnd(at(12, 0, 0, 3), 10)) << at(12, 0, 0, 3)
        << at(12, 0, 1, 3 + TickMargin);
    QTest::newRow("counting, end on the current moment")
        << at(12, 0, 10, 0) << count << whole << none << at(12, 0, 10, TickMargin);

    QTest::newRow("alarm began, one second on")
        << at(12, 0, 10, 9) << begin << whole << alarmTick << at(12, 0, 11, TickMargin);
    QTest::newRow("alarm began, the beep took longer than a second")
        << at(12, 0, 11, 500) << begin << whole << alarmTick << at(12, 0, 11, 500);

    QTest::newRow("clock set back an hour, idle")
        << at(11, 0, 0, 700) << ini << none << none << at(11, 0, 1, TickMargin);
    QTest::newRow("clock set back an hour, counting")
        << at(11, 0, 5, 500) << count << whole << none << at(11, 0, 6, TickMargin);
    QTest::newRow("clock set back an hour, alarm began")
        << at(11, 0, 10, 10) << begin << whole << alarmTick << at(11, 0, 11, 10);
    QTest::newRow("clock set forward past the end")
        << at(13, 0, 0, 0) << count << whole << none << at(13, 0, 0, 0);

    QTest::newRow("resume after days asleep, idle")
        << at(7, 15, 42, 250, 3) << ini << none << none << at(7, 15, 43, TickMargin, 3);
    QTest::newRow("resume after days asleep, the alarm passed")
        << at(7, 15, 42, 250, 3) << count << jikan << none << at(7, 15, 42, 250, 3);
    QTest::newRow("resume after days asleep, alarm began")
        << at(7, 15, 42, 250, 3) << begin << whole << alarmTick << at(7, 15, 42, 250, 3);
}

void TestTickSchedule::nextTick()
{
    QFETCH(qint64, now);
    QFETCH(int, state);
    QFETCH(qint64, EndT);
    QFETCH(qint64, NowT);
    QFETCH(qint64, due);
    const std::int64_t got = NextTickAt(now, static_cast<TTimerST>(state), EndT, NowT);
    QCOMPARE(qint64(got), due);
    // About one second at most, and never behind the clock.
    QVERIFY(got >= now && got - now <= 1000 + TickMargin);
}

void TestTickSchedule::alarmTickFindsNowAtOrAfterEnd()
{
    // Every millisecond of a second, at dates near 1899, today, and far ahead: the tick lands
    // TickMargin after the first reading at which Now() >= EndT holds.
    const std::int64_t days[] = {at(0, 0, 0, 0) - 46'000 * MSecsPerDay,
                                 at(0, 0, 0, 0),
                                 at(0, 0, 0, 0) + 2'900'000 * MSecsPerDay};
    for (const std::int64_t day : days) {
        for (std::int64_t ms = 0; ms < 1000; ++ms) {
            for (int seconds : {1, 59, 3599}) {
                const std::int64_t tick = day + 13 * 3'600'000 + ms;
                const std::int64_t EndT = jikanEnd(tick, seconds);
                // From half a second before the last whole second, tick by tick to the alarm.
                std::int64_t due = tick + seconds * 1000LL - 1500;
                for (int i = 0; i < 3 && due < EndT; ++i)
                    due = NextTickAt(due, TTimerST::stCount, EndT, due);
                QVERIFY2(due - TickMargin >= EndT, qPrintable(QString::number(ms)));
                QVERIFY2(due - TickMargin - 1 < EndT, qPrintable(QString::number(ms)));
            }
        }
    }
}

void TestTickSchedule::countdownLooksAsBefore_data()
{
    QTest::addColumn<qint64>("tick");
    QTest::addColumn<bool>("jikoku");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("s");

    QTest::newRow("jikan from a tick on its second")
        << at(12, 0, 0, TickMargin) << false << 0 << 0 << 10;
    QTest::newRow("jikan from a tick at .000") << at(12, 0, 0, 0) << false << 0 << 0 << 10;
    QTest::newRow("jikan from a tick at .996") << at(12, 0, 0, 996) << false << 0 << 0 << 10;
    QTest::newRow("jikan from a tick at .998") << at(12, 0, 0, 998) << false << 0 << 0 << 10;
    QTest::newRow("jikan from a tick at .999") << at(12, 0, 0, 999) << false << 0 << 0 << 10;
    QTest::newRow("jikan one second") << at(12, 0, 0, 400) << false << 0 << 0 << 1;
    QTest::newRow("jikan across midnight") << at(23, 59, 55, TickMargin) << false << 0 << 0 << 10;
    QTest::newRow("jikan over a minute") << at(12, 0, 0, 250) << false << 0 << 1 << 5;
    QTest::newRow("jikoku a few seconds on") << at(12, 0, 0, TickMargin) << true << 12 << 0 << 8;
    QTest::newRow("jikoku from a tick at .999") << at(12, 0, 0, 999) << true << 12 << 0 << 8;
    QTest::newRow("jikoku midnight") << at(23, 59, 57, 600) << true << 0 << 0 << 0;
}

void TestTickSchedule::countdownLooksAsBefore()
{
    QFETCH(qint64, tick);
    QFETCH(bool, jikoku);
    QFETCH(int, h);
    QFETCH(int, m);
    QFETCH(int, s);
    const Scenario scenario{tick, jikoku, h, m, s};
    Run before;
    everySecond(before, scenario);
    Run now;
    scheduled(now, scenario);
    QVERIFY(before.done());
    QCOMPARE(now.lines, before.lines);

    // The alarm begins a few milliseconds after its moment, and every tick shows the clock's
    // second from at most a second before; no tick is more than about a second after the last.
    const std::int64_t endMs = now.engine.EndT;
    QVERIFY(now.alarmAt >= endMs && now.alarmAt <= endMs + TickMargin + 1);
    std::int64_t previous = tick;
    for (const std::int64_t t : now.tickTimes) {
        QVERIFY(t - previous > 0 && t - previous <= 1000 + TickMargin);
        previous = t;
    }
}

void TestTickSchedule::everyPhaseOfTheArmingTick()
{
    for (int ms = 0; ms < 1000; ++ms) {
        for (bool jikoku : {false, true}) {
            const Scenario scenario{at(12, 0, 0, ms), jikoku, jikoku ? 12 : 0, 0, 3};
            Run before;
            everySecond(before, scenario);
            Run now;
            scheduled(now, scenario);
            QVERIFY2(now.lines == before.lines,
                     qPrintable(QStringLiteral("armed at .%1, %2").arg(ms).arg(jikoku)));
        }
    }
}

void TestTickSchedule::jikanThroughAClockJump_data()
{
    QTest::addColumn<qint64>("jumpAfter");
    QTest::addColumn<qint64>("jump");
    QTest::addColumn<bool>("foreseen");

    // A one-minute Jikan armed at a tick at 01:59:30.250 of 2027-03-28; the local clock jumps
    // while it counts, between ticks or within the last second.
    const qint64 hour = 3'600'000;
    QTest::newRow("summer time begins") << qint64(29'750) << hour << true;
    QTest::newRow("summer time ends") << qint64(29'750) << -hour << true;
    QTest::newRow("summer time begins in the last second") << qint64(59'600) << hour << true;
    QTest::newRow("clock set back") << qint64(10'100) << -hour << false;
    QTest::newRow("clock set forward past the end") << qint64(10'100) << 2 * hour << false;
    QTest::newRow("clock set back within a second") << qint64(10'100) << qint64(-300) << false;
}

void TestTickSchedule::jikanThroughAClockJump()
{
    QFETCH(qint64, jumpAfter);
    QFETCH(qint64, jump);
    QFETCH(bool, foreseen);

    Run run;
    run.clock.set(2027, 3, 28, 1, 59, 30, 250);
    run.engine.DateCaption();
    run.engine.ResetTimer();
    run.click(run.clock.msecs(), false, 0, 1, 0);
    const std::int64_t start = run.clock.elapsed();
    run.clock.jumpAfter(jumpAfter, jump, foreseen);

    // Each tick waits on the schedule as the tick timer does: the wait is real time.
    std::vector<std::string> shown;
    std::int64_t previous = start;
    while (run.engine.TimerST == TTimerST::stCount && shown.size() < 100) {
        const std::int64_t now = run.clock.msecs();
        run.clock.advance(std::max<std::int64_t>(NextTickAt(now, run.engine) - now, 0));
        run.engine.XTimerTimer();
        const std::int64_t at = run.clock.elapsed();
        QVERIFY2(at - previous <= 1000 + TickMargin,
                 qPrintable(QStringLiteral("%1 ms between ticks").arg(at - previous)));
        previous = at;
        shown.push_back(run.view.jikan());
    }
    // The time left went down one second a tick, and the alarm began a few milliseconds after a
    // minute of real time.
    QCOMPARE(run.engine.TimerST, TTimerST::stAlarmBegin);
    std::vector<std::string> expected;
    for (int left = 59; left >= 0; --left)
        expected.push_back("0:0:" + std::to_string(left));
    QCOMPARE(shown, expected);
    QVERIFY2(previous - start >= 60'000 && previous - start <= 60'000 + TickMargin + 1,
             qPrintable(QStringLiteral("alarm after %1 ms").arg(previous - start)));
}

void TestTickSchedule::localTimeRoundTrip()
{
    const std::int64_t readings[] = {at(0, 0, 0, 0),
                                     at(23, 59, 59, 999),
                                     at(12, 34, 56, 789, 400),
                                     std::int64_t{0},
                                     std::int64_t{-1},
                                     -MSecsPerDay * 700};
    for (const std::int64_t ms : readings) {
        QCOMPARE(qint64(MSecsOf(LocalTimeFromMSecs(ms))), qint64(ms));
    }
}

QTEST_GUILESS_MAIN(TestTickSchedule)
#include "test_tickschedule.moc"
