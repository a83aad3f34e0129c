/*
 * Tests the system clock, whose readings pair a local time with an elapsed count of milliseconds.
 * The tests compare the two with each other, with the kernel's boot clock and with known time zone
 * offsets. The zone comes from the TZ variable, which tests change while a clock object lives and
 * which cleanup resets after each one.
 */
#include "platform/time/SystemClock.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <set>
#include <thread>

namespace {

// CLOCK_BOOTTIME also counts time spent in suspend. The nanoseconds are cut, not rounded, to whole
// milliseconds.
std::int64_t bootMSecs()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// Milliseconds since 1970 of a local time read in UTC.
std::int64_t epochMSecs(const LocalTime &utc)
{
    return MSecsOf(utc) - MSecsOf(LocalTime{1970, 1, 1});
}

void useZone(const char *zone)
{
    qputenv("TZ", zone);
}

} // namespace

class TestSystemClock final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void readingsKeepTheirDistance();
    void elapsedRunsWithTheBootClock();
    void localAtForeseesSummerTime_data();
    void localAtForeseesSummerTime();
    void readingFollowsANewZone();
};

void TestSystemClock::cleanup()
{
    qunsetenv("TZ");
    // Makes the C library drop the zone of the finished test, which it may have cached.
    tzset();
}

void TestSystemClock::readingsKeepTheirDistance()
{
    // Local and elapsed time of one reading differ by the same milliseconds from reading to
    // reading, whatever the phase of the millisecond of either clock.
    useZone("UTC");
    const SystemClock clock;
    std::set<std::int64_t> distances;
    for (int i = 0; i < 400; ++i) {
        for (int j = 0; j < 50; ++j) {
            const ClockReading r = clock.read();
            distances.insert(MSecsOf(r.local) - r.elapsed);
            QCOMPARE(MSecsOf(clock.localAt(r.elapsed)), MSecsOf(r.local));
        }
        // 337 microseconds do not divide a millisecond evenly, so the readings fall at shifting
        // points within it, where inconsistent rounding would show as a second distance.
        std::this_thread::sleep_for(std::chrono::microseconds(337));
    }
    QCOMPARE(distances.size(), std::size_t{1});
}

void TestSystemClock::elapsedRunsWithTheBootClock()
{
    const SystemClock clock;
    const std::int64_t bootBefore = bootMSecs();
    const std::int64_t before = clock.read().elapsed;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::int64_t after = clock.read().elapsed;
    const std::int64_t bootAfter = bootMSecs();
    QVERIFY(after - before >= 300);
    // The boot readings enclose the others, but cutting each to whole milliseconds can shift an
    // interval by almost 1 ms either way, hence the 2.
    QVERIFY2(after - before <= bootAfter - bootBefore + 2,
             qPrintable(QStringLiteral("%1 ms elapsed, %2 ms on the boot clock")
                            .arg(after - before)
                            .arg(bootAfter - bootBefore)));
}

void TestSystemClock::localAtForeseesSummerTime_data()
{
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QTime>("local");

    // Berlin is one hour ahead of UTC in winter and two in summer, and both changes fall at 01:00
    // UTC. So 01:59:59 is followed by 03:00:00 in spring, and 02:59:59 by 02:00:00 in autumn.
    QTest::newRow("spring, the last second of winter time")
        << QDateTime(QDate(2027, 3, 28), QTime(0, 59, 59), QTimeZone::utc()) << QTime(1, 59, 59);
    QTest::newRow("spring, the change")
        << QDateTime(QDate(2027, 3, 28), QTime(1, 0, 0), QTimeZone::utc()) << QTime(3, 0, 0);
    QTest::newRow("autumn, the last second of summer time")
        << QDateTime(QDate(2027, 10, 31), QTime(0, 59, 59), QTimeZone::utc()) << QTime(2, 59, 59);
    QTest::newRow("autumn, the change")
        << QDateTime(QDate(2027, 10, 31), QTime(1, 0, 0), QTimeZone::utc()) << QTime(2, 0, 0);
}

void TestSystemClock::localAtForeseesSummerTime()
{
    QFETCH(QDateTime, instant);
    QFETCH(QTime, local);
    // The elapsed time at the instant, from a reading in UTC; then the local time there in Berlin.
    useZone("UTC");
    const SystemClock clock;
    const ClockReading now = clock.read();
    // With 5000 ms elapsed now and the instant 60000 ms ahead, this is 65000.
    const std::int64_t at = now.elapsed + (instant.toMSecsSinceEpoch() - epochMSecs(now.local));
    useZone("Europe/Berlin");
    clock.read();
    const LocalTime there = clock.localAt(at);
    QCOMPARE(QTime(there.hour, there.min, there.sec, there.msec), local);
}

void TestSystemClock::readingFollowsANewZone()
{
    useZone("UTC");
    const SystemClock clock;
    const ClockReading before = clock.read();
    useZone("Asia/Kolkata");
    const ClockReading after = clock.read();
    const std::int64_t elapsed = after.elapsed - before.elapsed;
    QVERIFY(elapsed >= 0 && elapsed < 1000);
    // Taking off the time that passed leaves the zone offset alone: 5.5 hours, or 19,800,000 ms.
    QCOMPARE(MSecsOf(after.local) - MSecsOf(before.local) - elapsed, qint64(19'800'000));
}

QTEST_GUILESS_MAIN(TestSystemClock)
#include "test_systemclock.moc"
