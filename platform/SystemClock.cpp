/*
 * Reads the realtime clock and splits the reading into local calendar fields, dropping what is
 * finer than a millisecond.
 */
#include "platform/SystemClock.h"

LocalTime LocalTimeOf(const timespec &ts)
{
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            static_cast<std::uint16_t>(local.tm_hour),
            static_cast<std::uint16_t>(local.tm_min),
            // A leap second shows as the 59th.
            static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
            static_cast<std::uint16_t>(ts.tv_nsec / 1'000'000)};
}

LocalTime SystemClock::localNow() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return LocalTimeOf(ts);
}
