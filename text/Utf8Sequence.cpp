/*
 * Takes the length and first bits from the lead byte, adds six bits from each continuation byte,
 * and judges the value once it is whole.
 */
#include "text/Utf8Sequence.h"

Utf8Sequence firstUtf8Sequence(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    const auto byte = [bytes](int i) {
        return static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {1, lead};
    int length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1FU;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0FU;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07U;
    } else {
        return {};
    }
    // Checked before the loop, which would otherwise read past the end of a cut-off sequence.
    if (bytes.size() < static_cast<std::size_t>(length))
        return {};
    for (int i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {};
        // E3 81 82 runs 0x3, 0xC1, 0x3042.
        codePoint = (codePoint << 6) | (byte(i) & 0x3FU);
    }
    // The minimum refuses overlong forms: C0 80 gives 0, below 0x80.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {};
    return {length, codePoint};
}
