#pragma once

#include "engine/Countdown.h"
#include "engine/DateArithmetic.h"

#include <cstdint>

// When the tick should come, so that the digits change with the real second and the alarm begins
// at its moment. Local times here are milliseconds since 1899-12-30 00:00 on the local clock, the
// scale of LocalTimeFromMSecs.

// How long after its moment a tick is set, so that the clock reading of the tick is surely at or
// after it.
inline constexpr std::int64_t TickMargin = 3;

// The first tick that shows the clock's next second.
std::int64_t NextSecondTick(std::int64_t now);

// The local time at which the next tick is due, given the local time now and the engine's state,
// alarm moment and latest tick's moment as that tick (or command) left them. A due time at or
// before now means at once.
std::int64_t NextTickAt(std::int64_t now, TTimerST TimerST, std::int64_t EndT, std::int64_t NowT);
std::int64_t NextTickAt(std::int64_t now, const Countdown &engine);
