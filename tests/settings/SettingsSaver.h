#pragma once

#include "settings/XQSettings.h"

// The values that settings_saver saves, and the tests compare with: a different set for each
// number, every value present.
inline StoredSettings SaverValues(int which)
{
    const auto n = static_cast<std::uint16_t>(which);
    StoredSettings s;
    s.X_W = 200 + which;
    s.X_H = 100 + which;
    s.X_L = 10 * which;
    s.X_T = -which;
    s.Jikoku = which % 2 == 1;
    s.AHS = n;
    s.AMS = static_cast<std::uint16_t>(n + 10);
    s.ASS = static_cast<std::uint16_t>(n + 20);
    s.BHS = static_cast<std::uint16_t>(n + 1);
    s.BMS = static_cast<std::uint16_t>(n + 11);
    s.BSS = static_cast<std::uint16_t>(n + 21);
    s.M_T = 30 * which;
    s.M_L = 40 * which;
    s.M_H = 150 + which;
    s.M_W = 250 + which;
    return s;
}
