#pragma once

#include "engine/Clock.h"

#include <cstdint>

// A clock that stands still until the test moves it. Elapsed time moves only as time passes; the
// local time moves with it and can also jump on its own, as summer time, a new time zone or a
// clock set by hand make it jump.
class FakeClock final : public Clock
{
public:
    ClockReading read() const override { return {LocalTimeFromMSecs(m_msecs), m_elapsed}; }
    LocalTime localAt(std::int64_t elapsed) const override
    {
        std::int64_t local = m_msecs + (elapsed - m_elapsed);
        if (m_jumpPending && m_jumpForeseen && elapsed >= m_jumpAt)
            local += m_jump;
        return LocalTimeFromMSecs(local);
    }

    // The local time, reached as if the time in between had passed.
    void set(int year, int month, int day, int hour, int min, int sec, int msec = 0)
    {
        const auto days = static_cast<std::int64_t>(EncodeDate(year, month, day));
        advance(days * MSecsPerDay + hour * 3'600'000LL + min * 60'000LL + sec * 1000LL + msec
                - m_msecs);
    }
    // Time passes; a jump that falls due on the way takes place.
    void advance(std::int64_t msecs)
    {
        m_msecs += msecs;
        m_elapsed += msecs;
        if (m_jumpPending && m_elapsed >= m_jumpAt) {
            m_msecs += m_jump;
            m_jumpPending = false;
        }
    }
    // The local time moves by `jump` once `after` more milliseconds have passed. A foreseen jump
    // is the zone's summer time, which localAt() knows in advance; an unforeseen one is a clock
    // set by hand or a new time zone.
    void jumpAfter(std::int64_t after, std::int64_t jump, bool foreseen)
    {
        m_jumpAt = m_elapsed + after;
        m_jump = jump;
        m_jumpForeseen = foreseen;
        m_jumpPending = true;
        advance(0);
    }
    std::int64_t msecs() const { return m_msecs; }
    std::int64_t elapsed() const { return m_elapsed; }

private:
    std::int64_t m_msecs = 0;
    std::int64_t m_elapsed = 0;
    bool m_jumpPending = false;
    bool m_jumpForeseen = false;
    std::int64_t m_jumpAt = 0;
    std::int64_t m_jump = 0;
};
