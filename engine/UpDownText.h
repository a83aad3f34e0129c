#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text an attached edit shows after its spinner is set to position: the decimal position,
// unless the current text already reads as that number (a typed "07" stays "07").
std::string UpDownText(std::string_view current, std::uint16_t position);
