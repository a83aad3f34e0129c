#pragma once

#include "engine/ClockValues.h"

// The local clock of the operating system, to the millisecond.
class SystemClock final : public Clock
{
public:
    LocalTime localNow() const override;
};
