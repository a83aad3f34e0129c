#pragma once

#include "engine/DateArithmetic.h"

#include <cstdint>

// One reading of the clock: the local date and time, and the real time elapsed at that instant in
// milliseconds from an arbitrary origin. Elapsed time moves on evenly while the local time may
// jump: summer time, a new time zone or a clock set by hand move the local time only. Time spent
// suspended counts as elapsed.
struct ClockReading
{
    LocalTime local;
    std::int64_t elapsed = 0;
};

// The local clock, read to the millisecond, with the real time elapsed beside it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual ClockReading read() const = 0;
    // The local date and time at an elapsed time of a reading, past or to come, by the time zone's
    // rules as they stand now: a summer-time change to come is foreseen, a clock set is not.
    virtual LocalTime localAt(std::int64_t elapsed) const = 0;
};

TDateTime Now(const Clock &clock);
TDateTime Date(const Clock &clock);
