#pragma once

#include <string>
#include <string_view>

// ASCII letter case, as file formats compare names: every other byte, those of UTF-8 included,
// stays as it is.
constexpr char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
