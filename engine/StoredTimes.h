#pragma once

#include <cstdint>

// The Jikoku time (A) and Jikan duration (B) last started, kept across runs.
struct StoredTimes
{
    std::uint16_t AHS = 17;
    std::uint16_t AMS = 0;
    std::uint16_t ASS = 0;
    std::uint16_t BHS = 0;
    std::uint16_t BMS = 3;
    std::uint16_t BSS = 0;

    friend bool operator==(const StoredTimes &, const StoredTimes &) = default;
};
