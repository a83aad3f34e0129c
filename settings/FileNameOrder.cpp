#include "settings/FileNameOrder.h"

#include "text/Utf8Sequence.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

// Lower-case letters from first to last, every step-th unit, and how far each is from its
// upper-case letter.
struct CaseRange
{
    char16_t first;
    char16_t last;
    int delta;
    int step;
};

// Sorted by first; the ranges do not overlap.
// clang-format off
constexpr CaseRange CaseRanges[] = {
    {0x0061, 0x007A, -32, 1}, // a-z
    {0x00E0, 0x00F6, -32, 1}, // à-ö
    {0x00F8, 0x00FE, -32, 1}, // ø-þ
    {0x00FF, 0x00FF, 121, 1}, // ÿ -> Ÿ U+0178
    // Latin Extended-A, upper case first in each pair
    {0x0101, 0x012F, -1, 2},
    {0x0133, 0x0137, -1, 2},
    {0x013A, 0x0148, -1, 2},
    {0x014B, 0x0177, -1, 2},
    {0x017A, 0x017E, -1, 2},
    {0x03AC, 0x03AC, -38, 1}, // ά
    {0x03AD, 0x03AF, -37, 1}, // έ ή ί
    {0x03B1, 0x03C1, -32, 1}, // α-ρ
    {0x03C2, 0x03C2, -31, 1}, // final ς -> Σ
    {0x03C3, 0x03CB, -32, 1}, // σ-ϋ
    {0x03CC, 0x03CC, -64, 1}, // ό
    {0x03CD, 0x03CE, -63, 1}, // ύ ώ
    {0x0430, 0x044F, -32, 1}, // а-я
    {0x0450, 0x045F, -80, 1}, // ѐ-џ
    // the rest of Cyrillic, in pairs
    {0x0461, 0x0481, -1, 2},
    {0x048B, 0x04BF, -1, 2},
    {0x04C2, 0x04CE, -1, 2},
    {0x04D1, 0x04FF, -1, 2},
    // Latin Extended Additional, in pairs
    {0x1E01, 0x1E95, -1, 2},
    {0x1EA1, 0x1EFF, -1, 2},
    {0xFF41, 0xFF5A, -32, 1}, // full-width ａ-ｚ
};
// clang-format on

char16_t upcase(char16_t unit)
{
    if (unit < 0x0061)
        return unit;
    const auto after = std::upper_bound(std::begin(CaseRanges),
                                        std::end(CaseRanges),
                                        unit,
                                        [](char16_t u, const CaseRange &r) { return u < r.first; });
    if (after == std::begin(CaseRanges))
        return unit;
    const CaseRange &range = *std::prev(after);
    if (unit > range.last || (unit - range.first) % range.step != 0)
        return unit;
    return static_cast<char16_t>(unit + range.delta);
}

std::u16string upcasedUnits(std::string_view name)
{
    std::u16string units;
    units.reserve(name.size());
    while (!name.empty()) {
        const Utf8Sequence sequence = firstUtf8Sequence(name);
        if (sequence.length == 0) {
            units.push_back(static_cast<char16_t>(0xDC00 + static_cast<std::uint8_t>(name[0])));
            name.remove_prefix(1);
            continue;
        }
        name.remove_prefix(static_cast<std::size_t>(sequence.length));
        char32_t codePoint = sequence.codePoint;
        if (codePoint >= 0x10000) {
            // No letter with a case partner lies beyond U+FFFF in the ranges above.
            codePoint -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            units.push_back(upcase(static_cast<char16_t>(codePoint)));
        }
    }
    return units;
}

} // namespace

bool FileNameLess(std::string_view a, std::string_view b)
{
    const std::u16string left = upcasedUnits(a);
    const std::u16string right = upcasedUnits(b);
    if (left != right)
        return left < right;
    return a < b;
}
