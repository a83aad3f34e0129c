#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The integer conversion of number texts: decimal or "$"/"x"/"0x" hexadecimal, else nothing.
std::optional<std::int32_t> StrToInt(std::string_view text);
// The same, with the default for a text that holds no number.
std::int32_t StrToIntDef(std::string_view text, std::int32_t def);
// Decimal without leading zeros.
std::string IntToStr(std::int64_t value);
