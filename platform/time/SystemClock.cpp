#include "platform/time/SystemClock.h"

#include <climits>
#include <cstdlib>

namespace {

constexpr std::int64_t NSecsPerMSec = 1'000'000;
constexpr std::int64_t NSecsPerSec = 1'000'000'000;
// How far the realtime clock may part from the boot-time clock before the offset is taken again:
// well above the wobble of readings taken microseconds apart, below any clock set that matters.
constexpr std::int64_t OffsetTolerance = 2 * NSecsPerMSec;
// Two realtime readings further apart than this around the boot-time one were interrupted.
constexpr std::int64_t ClosePair = 100'000;

#ifdef CLOCK_BOOTTIME
constexpr clockid_t ElapsedClock = CLOCK_BOOTTIME;
#else
constexpr clockid_t ElapsedClock = CLOCK_MONOTONIC;
#endif

std::int64_t nsecsOf(const timespec &ts)
{
    return static_cast<std::int64_t>(ts.tv_sec) * NSecsPerSec + ts.tv_nsec;
}

struct Pair
{
    timespec real{};
    std::int64_t realMinusElapsed = 0; // nanoseconds
};

// A realtime reading and how far the realtime clock is ahead of the boot-time clock, taken from
// the closest of a few realtime readings on both sides of a boot-time one.
Pair readPair()
{
    Pair best;
    std::int64_t bestSpread = LLONG_MAX;
    for (int attempt = 0; attempt < 3 && bestSpread > ClosePair; ++attempt) {
        timespec before{};
        timespec elapsed{};
        timespec after{};
        clock_gettime(CLOCK_REALTIME, &before);
        clock_gettime(ElapsedClock, &elapsed);
        clock_gettime(CLOCK_REALTIME, &after);
        const std::int64_t spread = std::llabs(nsecsOf(after) - nsecsOf(before));
        if (spread < bestSpread) {
            bestSpread = spread;
            best = {before,
                    nsecsOf(before) + (nsecsOf(after) - nsecsOf(before)) / 2 - nsecsOf(elapsed)};
        }
    }
    return best;
}

} // namespace

LocalTime LocalTimeOf(const timespec &ts)
{
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            static_cast<std::uint16_t>(local.tm_hour),
            static_cast<std::uint16_t>(local.tm_min),
            // A leap second shows as the 59th.
            static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
            static_cast<std::uint16_t>(ts.tv_nsec / 1'000'000)};
}

ClockReading SystemClock::read() const
{
    // localtime_r keeps the zone it has; tzset looks at TZ and the zone file again.
    tzset();
    const Pair pair = readPair();
    if (!m_hasOffset
        || std::llabs(pair.realMinusElapsed - m_offset * NSecsPerMSec) > OffsetTolerance) {
        m_offset = floorDiv(pair.realMinusElapsed + NSecsPerMSec / 2, NSecsPerMSec);
        m_hasOffset = true;
    }
    return {LocalTimeOf(pair.real), floorDiv(nsecsOf(pair.real), NSecsPerMSec) - m_offset};
}

LocalTime SystemClock::localAt(std::int64_t elapsed) const
{
    if (!m_hasOffset)
        read();
    const std::int64_t ms = elapsed + m_offset;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(floorDiv(ms, 1000));
    ts.tv_nsec = static_cast<long>((ms - floorDiv(ms, 1000) * 1000) * NSecsPerMSec);
    return LocalTimeOf(ts);
}
