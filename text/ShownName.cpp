/*
 * Eats the view from the front; a bad byte costs just itself, so decoding picks up again at the
 * very next byte.
 */
#include "text/ShownName.h"

#include "text/Utf8Sequence.h"

std::string ShownName(std::string_view bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(bytes.size());
    while (!bytes.empty()) {
        const Utf8Sequence sequence = firstUtf8Sequence(bytes);
        if (sequence.length == 0) {
            // Unsigned, so that both nibbles index Digits from 0 to 15: 0xE9 is written as \xE9.
            const auto byte = static_cast<unsigned char>(bytes.front());
            shown += "\\x";
            shown += Digits[byte >> 4];
            shown += Digits[byte & 0xF];
            bytes.remove_prefix(1);
        } else {
            const auto length = static_cast<std::size_t>(sequence.length);
            shown += bytes.substr(0, length);
            bytes.remove_prefix(length);
        }
    }
    return shown;
}
