/*
 * Applies the single-character lowerAscii to whole strings, so bytes outside A to Z pass through
 * unchanged.
 */
#include "text/AsciiCase.h"

#include <algorithm>

std::string lowerAscii(std::string_view text)
{
    std::string lower(text.size(), '\0');
    std::transform(text.begin(), text.end(), lower.begin(), [](char c) { return lowerAscii(c); });
    return lower;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // The size check must come first, because std::equal reads as many characters from b as a
    // holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}
