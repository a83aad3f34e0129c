#pragma once

#include <cstddef>
#include <string_view>

// The encoding that a byte-order mark at the start of some bytes announces: UTF-8, UTF-16 LE or
// UTF-16 BE, as the code pages of CodePageDecoder.
struct ByteOrderMark final
{
    int codePage = 0; // 0 when the bytes start with no mark
    std::size_t length = 0;

    static ByteOrderMark of(std::string_view bytes);
};
