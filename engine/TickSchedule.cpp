#include "engine/TickSchedule.h"

#include <algorithm>

namespace {

constexpr std::int64_t Second = 1000;

std::int64_t countingTick(std::int64_t now, std::int64_t EndT, std::int64_t NowT)
{
    const std::int64_t alarm = EndT + TickMargin;
    // The remaining seconds on display count down to DecT, EndT's second plus 999 ms: a tick later
    // than lastShown - n s would already show n - 1, so with an EndT in the last milliseconds of
    // its second the ticks before the alarm come a little earlier than EndT - n s + margin.
    const std::int64_t lastShown = floorDiv(EndT, Second) * Second + 999;
    const std::int64_t base = std::min(alarm, lastShown);
    std::int64_t n = floorDiv(base - now - 1, Second);
    // The latest tick already showed its step: a Jikan countdown armed at a tick would otherwise
    // tick again a few milliseconds later, at EndT less the whole duration. A clock set back
    // since that tick leaves it out of the count.
    if (NowT <= now)
        n = std::min(n, floorDiv(lastShown - NowT, Second) - 1);
    if (n >= 1)
        return base - n * Second;
    return std::max(alarm, now);
}

} // namespace

std::int64_t NextSecondTick(std::int64_t now)
{
    // Strictly after now, and not past this second's own tick when that has not come yet.
    return floorDiv(now - TickMargin, Second) * Second + Second + TickMargin;
}

std::int64_t NextTickAt(std::int64_t now, TTimerST TimerST, std::int64_t EndT, std::int64_t NowT)
{
    switch (TimerST) {
    case TTimerST::stCount:
        return countingTick(now, EndT, NowT);
    case TTimerST::stAlarmBegin:
        // One second after the alarm-begin tick, between the beep and the dialog; a clock set
        // back or a sleep since then keeps the wait within one second from now.
        return std::clamp(NowT + Second, now, now + Second);
    case TTimerST::stIni:
    case TTimerST::stAlarmEnd:
        break;
    }
    return NextSecondTick(now);
}

std::int64_t NextTickAt(std::int64_t now, const Countdown &engine)
{
    return NextTickAt(now, engine.TimerST, engine.EndT, engine.NowT);
}
