#include "platform/time/TickTimer.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <thread>
#include <unistd.h>

Q_DECLARE_METATYPE(TickTimer::Source)

namespace {

// Generous enough for a loaded machine; the benchmark measures the real lateness.
constexpr qint64 Slack = 200;

qint64 wallNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The schedule of ticks `offset` ms after each second of the local clock.
TickTimer::Schedule everySecondAt(std::int64_t offset)
{
    return [offset](std::int64_t now) {
        return (now - offset) / 1000 * 1000 + 1000 + offset;
    };
}

// The wall-clock times of the ticks of a timer.
struct Ticks
{
    std::vector<qint64> times;

    void watch(TickTimer &timer)
    {
        QObject::connect(
            &timer, &TickTimer::timeout, &timer, [this] { times.push_back(wallNow()); });
    }
    bool waitFor(std::size_t count, int ms = 5000)
    {
        return QTest::qWaitFor([this, count] { return times.size() >= count; }, ms);
    }
};

void addSources()
{
    QTest::addColumn<TickTimer::Source>("source");
    QTest::newRow("realtime timer") << TickTimer::Source::RealtimeTimer;
    QTest::newRow("single shot") << TickTimer::Source::SingleShot;
}

} // namespace

class TestTickTimer final : public QObject
{
    Q_OBJECT

private slots:
    void ticksFollowTheSchedule_data();
    void ticksFollowTheSchedule();
    void ticksInsideANestedLoop_data();
    void ticksInsideANestedLoop();
    void stopHoldsUntilStart();
    void rearmAsksTheScheduleAgain();
    void clockSetNoticeRearms();
    void blockedLoopReturnsToTheSchedule();
};

void TestTickTimer::ticksFollowTheSchedule_data()
{
    QTest::addColumn<TickTimer::Source>("source");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("ownSchedule");

    QTest::newRow("realtime, the clock's seconds")
        << TickTimer::Source::RealtimeTimer << 3 << false;
    QTest::newRow("realtime, half past") << TickTimer::Source::RealtimeTimer << 500 << true;
    QTest::newRow("single shot, the clock's seconds")
        << TickTimer::Source::SingleShot << 3 << false;
    QTest::newRow("single shot, half past") << TickTimer::Source::SingleShot << 500 << true;
}

void TestTickTimer::ticksFollowTheSchedule()
{
    QFETCH(TickTimer::Source, source);
    QFETCH(int, offset);
    QFETCH(bool, ownSchedule);

    TickTimer timer(source, nullptr);
    if (timer.source() != source)
        QSKIP("no realtime timer on this platform");
    if (ownSchedule)
        timer.setSchedule(everySecondAt(offset));
    Ticks ticks;
    ticks.watch(timer);
    timer.start();
    QVERIFY(timer.isActive());
    QVERIFY(ticks.waitFor(3));

    for (std::size_t i = 0; i < ticks.times.size(); ++i) {
        const qint64 intoSecond = ticks.times[i] % 1000;
        QVERIFY2(intoSecond >= offset && intoSecond <= offset + Slack,
                 qPrintable(QStringLiteral("tick %1 at .%2").arg(i).arg(intoSecond)));
        // One tick for each second: none skipped, none twice.
        if (i > 0)
            QCOMPARE(ticks.times[i] / 1000 - ticks.times[i - 1] / 1000, 1);
    }
}

void TestTickTimer::ticksInsideANestedLoop_data()
{
    addSources();
}

void TestTickTimer::ticksInsideANestedLoop()
{
    QFETCH(TickTimer::Source, source);
    TickTimer timer(source, nullptr);
    // The first tick opens a loop, as the alarm dialog does, and waits in it for two more.
    int nested = 0;
    int depth = 0;
    connect(&timer, &TickTimer::timeout, this, [&] {
        if (depth > 0) {
            ++nested;
            return;
        }
        ++depth;
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&timer, &TickTimer::timeout, &loop, [&] {
            if (nested >= 2)
                loop.quit();
        });
        guard.start(3500);
        loop.exec();
        --depth;
    });
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(nested >= 2 && depth == 0, 6000);
}

void TestTickTimer::stopHoldsUntilStart()
{
    TickTimer timer;
    Ticks ticks;
    ticks.watch(timer);
    timer.start();
    timer.stop();
    timer.rearm();
    QVERIFY(!timer.isActive());
    QTest::qWait(1300);
    QVERIFY(ticks.times.empty());

    timer.start();
    QVERIFY(ticks.waitFor(1));
}

void TestTickTimer::rearmAsksTheScheduleAgain()
{
    // As after a command that armed a countdown: what the schedule depends on changed between
    // ticks, and the tick already armed must give way to the new one.
    std::int64_t offset = 3;
    TickTimer timer;
    timer.setSchedule([&offset](std::int64_t now) { return everySecondAt(offset)(now); });
    Ticks ticks;
    ticks.watch(timer);
    timer.start();
    QVERIFY(ticks.waitFor(1));
    offset = 600;
    timer.rearm();
    QVERIFY(ticks.waitFor(3));
    for (std::size_t i = 1; i < ticks.times.size(); ++i) {
        const qint64 intoSecond = ticks.times[i] % 1000;
        QVERIFY2(intoSecond >= 600 && intoSecond <= 600 + Slack,
                 qPrintable(QStringLiteral("tick %1 at .%2").arg(i).arg(intoSecond)));
    }
}

void TestTickTimer::clockSetNoticeRearms()
{
    // The first expiry reads as a clock change, as when the clock is set while the timer waits.
    qint64 cancelledAt = 0;
    auto read = [&cancelledAt](int fd) {
        std::uint64_t expirations = 0;
        const ssize_t n = ::read(fd, &expirations, sizeof expirations);
        if (n != static_cast<ssize_t>(sizeof expirations))
            return errno;
        if (cancelledAt == 0) {
            cancelledAt = wallNow();
            return ECANCELED;
        }
        return 0;
    };
    TickTimer timer(TickTimer::Source::RealtimeTimer, read);
    if (timer.source() != TickTimer::Source::RealtimeTimer)
        QSKIP("no realtime timer on this platform");
    Ticks ticks;
    ticks.watch(timer);
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(cancelledAt != 0, 2500);
    QVERIFY(ticks.times.empty());

    // The notice is no tick; the timer is armed again for the next second.
    QVERIFY(ticks.waitFor(2));
    QCOMPARE(ticks.times[0] / 1000 - cancelledAt / 1000, 1);
    QVERIFY(ticks.times[0] % 1000 <= Slack);
}

void TestTickTimer::blockedLoopReturnsToTheSchedule()
{
    // The first tick's handler holds the loop past two of the timer's seconds; the timer then
    // ticks once at once, and afterwards on its seconds again, one tick each.
    TickTimer timer;
    Ticks ticks;
    ticks.watch(timer);
    bool blocked = false;
    connect(&timer, &TickTimer::timeout, this, [&blocked] {
        if (!blocked) {
            blocked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2300));
        }
    });
    timer.start();
    QVERIFY(ticks.waitFor(5, 8000));
    QVERIFY(ticks.times[1] - ticks.times[0] >= 2300);
    for (std::size_t i = 2; i < ticks.times.size(); ++i) {
        QVERIFY2(ticks.times[i] % 1000 <= Slack,
                 qPrintable(QStringLiteral("tick %1 at .%2").arg(i).arg(ticks.times[i] % 1000)));
        QCOMPARE(ticks.times[i] / 1000 - ticks.times[i - 1] / 1000, 1);
    }
}

QTEST_GUILESS_MAIN(TestTickTimer)
#include "test_ticktimer.moc"
