#pragma once

#include "engine/ClockValues.h"

#include <cstdint>

// A clock that stands still until the test moves it.
class FakeClock final : public Clock
{
public:
    LocalTime localNow() const override { return LocalTimeFromMSecs(m_msecs); }

    void set(int year, int month, int day, int hour, int min, int sec, int msec = 0)
    {
        const auto days = static_cast<std::int64_t>(EncodeDate(year, month, day));
        m_msecs = days * MSecsPerDay + hour * 3'600'000LL + min * 60'000LL + sec * 1000LL + msec;
    }
    void advance(std::int64_t msecs) { m_msecs += msecs; }
    std::int64_t msecs() const { return m_msecs; }

private:
    std::int64_t m_msecs = 0;
};
