/*
 * Turns one clock reading into a moment or its date alone.
 */
#include "engine/Clock.h"

TDateTime Now(const Clock &clock)
{
    return MomentOf(clock.read().local);
}

TDateTime Date(const Clock &clock)
{
    const LocalTime lt = clock.read().local;
    return EncodeDate(lt.year, lt.month, lt.day);
}
