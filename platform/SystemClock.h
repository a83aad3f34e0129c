#pragma once

#include "engine/ClockValues.h"

#include <ctime>

// The local date and time of a reading of the realtime clock, to the millisecond.
LocalTime LocalTimeOf(const timespec &ts);

// The local clock of the operating system, to the millisecond.
class SystemClock final : public Clock
{
public:
    LocalTime localNow() const override;
};
