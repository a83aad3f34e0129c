/*
 * Fills numbered placeholders in a single left-to-right pass over the pattern, so a "%2" inside an
 * inserted value is not expanded again.
 */
#include "engine/SourceText.h"

std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1'
            && pattern[i + 1] <= '9') {
            // Just one digit is read, so "%12" gives the first value followed by "2".
            const auto number = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (number < values.size()) {
                text += values.begin()[number];
                ++i;
                continue;
            }
        }
        text += pattern[i];
    }
    return text;
}
