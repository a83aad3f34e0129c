#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text of an INI file as raw bytes, with the lookups and edits of the private-profile rules.
//
// Lines are split at CR LF, LF or a lone CR. A line whose first non-blank character is "[" and that
// holds a "]" later is a section header (the name is what stands between the first "[" and the last
// "]", without blanks); a line starting with ";" or "#" is a comment; a line with "=" holds a key
// (the text before the first "=") and its value. Names match without regard to ASCII letter case;
// only the first section of a name counts, and in it the first key of a name. Any bytes at all are
// accepted; each call scans the text once, without keeping a line table.
//
// Edits keep every other line byte for byte, in the text's own encoding (UTF-8 with or without a
// BOM, UTF-16 LE or BE with a BOM) and its own line ends (those of its first line end; CR LF for a
// text without one).
class IniText final
{
public:
    enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be };

    explicit IniText(std::string bytes = {});

    // The value in UTF-8, without surrounding blanks and one pair of matching quotes; nullopt when
    // the section or the key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // The value as a number by the number-text rules (StrToInt): nullopt when the section or the
    // key is missing, or the value is empty or holds no number.
    std::optional<std::int32_t> integer(std::string_view section, std::string_view key) const;

    // Replaces the value of an existing key in its own line (keeping the line's text up to the
    // value), else adds "key=value" after the last entry line of the section (so blank and comment
    // lines that close the section stay after it), else appends "[section]" and "key=value" at the
    // end. A value is cut at its first line break, since a value cannot span lines.
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    const std::string &bytes() const { return m_bytes; }
    Encoding encoding() const { return m_encoding; }

private:
    struct Line;

    template<typename Visit>
    void forEachLine(Visit visit) const;
    std::size_t unitSize() const;
    std::string encode(std::string_view utf8) const;
    std::string newline() const;
    void
    insertLines(std::size_t at, bool newlineFirst, std::string_view first, std::string_view second);

    std::string m_bytes;
    Encoding m_encoding = Encoding::Utf8;
    std::size_t m_bodyBegin = 0; // after the BOM
    std::size_t m_bodyEnd = 0;   // before an odd byte left over by UTF-16
};
