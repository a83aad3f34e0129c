/*
 * Reads 32-bit integers from text and writes integers as decimal text. StrToInt goes once from
 * left to right, through leading spaces, one optional sign, an optional hexadecimal prefix and
 * then digits up to the very end; StrToIntDef only replaces its empty result with the default.
 */
#include "engine/IntegerText.h"

#include "text/HexDigit.h"

namespace {

bool isBlank(char c)
{
    return c == ' ';
}

} // namespace

std::optional<std::int32_t> StrToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0'
               && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A sign or prefix without digits is no number.
    if (i >= text.size())
        return std::nullopt;

    std::uint64_t value = 0;
    if (hex) {
        for (; i < text.size(); ++i) {
            const int digit = hexValue(text[i]);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(digit);
            // Testing after each digit keeps the 64-bit value from overflowing on long texts.
            if (value > 0xFFFF'FFFFULL)
                return std::nullopt;
        }
        // A hexadecimal text is a 32-bit pattern; a sign in front negates that pattern.
        const auto pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        // Unsigned negation wraps without overflow: "-$FFFFFFFF" gives 1 and "-$80000000" stays
        // -2147483648.
        return negative ? static_cast<std::int32_t>(0U - static_cast<std::uint32_t>(pattern))
                        : pattern;
    }

    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // One more than the largest positive value passes here, because "-2147483648" is valid;
        // without the minus it is refused below.
        if (value > 2'147'483'648ULL)
            return std::nullopt;
    }
    if (negative)
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
    if (value > 2'147'483'647ULL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t def)
{
    return StrToInt(text).value_or(def);
}

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}
