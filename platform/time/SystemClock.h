#pragma once

#include "engine/Clock.h"

#include <ctime>

// The local date and time of a reading of the realtime clock, to the millisecond.
LocalTime LocalTimeOf(const timespec &ts);

// The local clock of the operating system, to the millisecond, and the real time elapsed.
//
// Elapsed time is the realtime clock's milliseconds less an offset that is taken again from the
// boot-time clock whenever the realtime clock has moved against it (it was set by hand or by a
// time service). So elapsed time runs with the boot-time clock, which counts time spent suspended
// and is never set, while the local and elapsed times of one reading keep the same distance to
// the millisecond from reading to reading, without the wobble of two clocks read one after the
// other.
//
// Each reading lets the C library look at the time zone again, so a new system time zone shows at
// the next reading: with TZ unset that costs one stat of /etc/localtime.
class SystemClock final : public Clock
{
public:
    ClockReading read() const override;
    LocalTime localAt(std::int64_t elapsed) const override;

private:
    // The realtime clock's milliseconds less elapsed milliseconds; kept across readings.
    mutable std::int64_t m_offset = 0;
    mutable bool m_hasOffset = false;
};
