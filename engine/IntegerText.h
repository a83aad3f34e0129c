#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The integer conversion of number texts: decimal or "$"/"x"/"0x" hexadecimal, else the default.
std::int32_t StrToIntDef(std::string_view text, std::int32_t def);
// Decimal without leading zeros.
std::string IntToStr(std::int64_t value);
