/*
 * Compares the leading bytes with three fixed marks; input that matches none, empty input
 * included, gives code page 0 and length 0.
 */
#include "text/ByteOrderMark.h"

#include "text/CodePageDecoder.h"

ByteOrderMark ByteOrderMark::of(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE"))
        return {CodePageDecoder::utf16LE, 2};
    if (bytes.starts_with("\xFE\xFF"))
        return {CodePageDecoder::utf16BE, 2};
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return {CodePageDecoder::utf8, 3};
    return {};
}
