#pragma once

#include <string_view>

// What valid UTF-8 is, for every reader of UTF-8 bytes: a sequence of one to four bytes whose
// lead byte gives its length, with no overlong form, no encoded surrogate and nothing above
// U+10FFFF. What to do with a byte that begins no valid sequence is each reader's own choice.
struct Utf8Sequence
{
    int length = 0; // 1 to 4, or 0 when the first byte begins no valid sequence (or none is left)
    char32_t codePoint = 0;
};

// The valid sequence at the start of bytes.
Utf8Sequence firstUtf8Sequence(std::string_view bytes);
