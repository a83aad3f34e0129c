/*
 * Looks up and edits values in INI text held as raw bytes. The constructor takes the encoding from
 * the byte order mark and bounds the body; forEachLine then cuts the body into lines, turns each
 * line's content into UTF-8, classifies it and hands it to a visitor that can stop the scan.
 * Lookups and setValue are built on such visitors. Edits work on raw byte offsets, so setValue
 * only gathers them during the scan, changes the bytes afterwards and then works out the body's
 * end again.
 */
#include "settings/IniText.h"

#include "engine/IntegerText.h"
#include "text/AsciiCase.h"
#include "text/ByteOrderMark.h"
#include "text/CodePageDecoder.h"
#include "text/Utf8Sequence.h"

#include <cstdint>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::size_t skipBlanks(std::string_view t, std::size_t i)
{
    while (i < t.size() && isBlank(t[i]))
        ++i;
    return i;
}

std::size_t trimEnd(std::string_view t, std::size_t begin, std::size_t end)
{
    while (end > begin && isBlank(t[end - 1]))
        --end;
    return end;
}

// Expects a code point that is no surrogate, which forEachLine sees to. U+3042 takes the
// three-byte branch and gives E3 81 82.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr char32_t Replacement = 0xFFFD;

// Decodes one code point of UTF-8 at i (advancing i); a byte that begins no valid sequence gives
// U+FFFD on its own.
char32_t nextCodePoint(std::string_view s, std::size_t &i)
{
    const Utf8Sequence sequence = firstUtf8Sequence(s.substr(i));
    if (sequence.length == 0) {
        // Callers loop until i reaches the end, so i has to move even on a bad byte.
        ++i;
        return Replacement;
    }
    i += static_cast<std::size_t>(sequence.length);
    return sequence.codePoint;
}

// How many UTF-16 code units the UTF-8 text takes.
std::size_t utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();)
        units += nextCodePoint(utf8, i) >= 0x10000 ? 2 : 1;
    return units;
}

enum class LineKind { Blank, Comment, Section, Key, Other };

} // namespace

// One line as forEachLine hands it to a visitor. For UTF-16, text and name point into a buffer
// that the next line overwrites, so they hold only during the visit; a visitor that needs them
// later must copy the characters. The offsets stay right until m_bytes changes, and lineEnd points
// to a literal.
struct IniText::Line
{
    std::size_t begin = 0;      // raw byte offsets: the content [begin, contentEnd),
    std::size_t contentEnd = 0; // then the line end up to end
    std::size_t end = 0;
    std::string_view lineEnd; // "\r\n", "\r", "\n", or "" for a last line without one
    std::string_view text;    // the content in UTF-8
    LineKind kind = LineKind::Other;
    std::string_view name;      // the section or key name
    std::size_t valueBegin = 0; // offsets into text: the value, blanks trimmed, still quoted
    std::size_t valueEnd = 0;
};

namespace {

// A template because Line is private to IniText, so a free function cannot name it.
template<typename L>
void classify(L &line)
{
    const std::string_view t = line.text;
    const std::size_t i = skipBlanks(t, 0);
    if (i == t.size()) {
        line.kind = LineKind::Blank;
    } else if (t[i] == ';' || t[i] == '#') {
        line.kind = LineKind::Comment;
    } else if (t[i] == '[') {
        // The last bracket closes the name: "[a]b] x" names the section "a]b".
        const std::size_t close = t.rfind(']');
        if (close == std::string_view::npos || close <= i) {
            line.kind = LineKind::Other;
            return;
        }
        line.kind = LineKind::Section;
        const std::size_t nameBegin = skipBlanks(t, i + 1);
        const std::size_t nameEnd = trimEnd(t, nameBegin, close);
        line.name = t.substr(nameBegin, nameEnd - nameBegin);
    } else {
        const std::size_t eq = t.find('=', i);
        if (eq == std::string_view::npos) {
            line.kind = LineKind::Other;
            return;
        }
        line.kind = LineKind::Key;
        // In " a b = x " the name is "a b" and the value runs from offset 7 to 8.
        line.name = t.substr(i, trimEnd(t, i, eq) - i);
        line.valueBegin = skipBlanks(t, eq + 1);
        // With nothing but blanks after the "=", both offsets equal the text's size and the value
        // is empty.
        line.valueEnd = trimEnd(t, line.valueBegin, t.size());
    }
}

} // namespace

IniText::IniText(std::string bytes)
    : m_bytes(std::move(bytes))
{
    const ByteOrderMark mark = ByteOrderMark::of(m_bytes);
    switch (mark.codePage) {
    case CodePageDecoder::utf16LE:
        m_encoding = Encoding::Utf16Le;
        break;
    case CodePageDecoder::utf16BE:
        m_encoding = Encoding::Utf16Be;
        break;
    case CodePageDecoder::utf8:
        m_encoding = Encoding::Utf8Bom;
        break;
    default:
        break;
    }
    m_bodyBegin = mark.length;
    // Rounds down to whole units: 7 bytes of UTF-16 with a 2-byte mark give 2 + 5 / 2 * 2 = 6. The
    // odd byte belongs to no line but stays in m_bytes.
    m_bodyEnd = m_bodyBegin + (m_bytes.size() - m_bodyBegin) / unitSize() * unitSize();
}

std::size_t IniText::unitSize() const
{
    return m_encoding == Encoding::Utf16Le || m_encoding == Encoding::Utf16Be ? 2 : 1;
}

template<typename Visit>
void IniText::forEachLine(Visit visit) const
{
    const std::size_t unit = unitSize();
    const bool bigEndian = m_encoding == Encoding::Utf16Be;
    // Reads p + 1 for UTF-16 without a check; this stays in bounds because p moves in whole units
    // from m_bodyBegin and m_bodyEnd lies on a unit boundary.
    const auto unitAt = [&](std::size_t p) -> char16_t {
        const auto b0 = static_cast<unsigned char>(m_bytes[p]);
        if (unit == 1)
            return b0;
        const auto b1 = static_cast<unsigned char>(m_bytes[p + 1]);
        return static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    };

    std::string decoded; // reused for every line of a UTF-16 text
    std::size_t pos = m_bodyBegin;
    while (pos < m_bodyEnd) {
        Line line;
        line.begin = pos;
        std::size_t p = pos;
        while (p < m_bodyEnd) {
            // Compares whole units, not bytes: U+010A holds the byte 0A in UTF-16 but ends no
            // line.
            const char16_t c = unitAt(p);
            if (c == u'\r' || c == u'\n')
                break;
            p += unit;
        }
        line.contentEnd = p;
        if (p < m_bodyEnd) {
            if (unitAt(p) == u'\n')
                line.lineEnd = "\n";
            else if (p + unit < m_bodyEnd && unitAt(p + unit) == u'\n')
                line.lineEnd = "\r\n";
            else
                line.lineEnd = "\r";
            p += line.lineEnd.size() * unit;
        }
        line.end = p;

        if (unit == 1) {
            line.text = std::string_view(m_bytes).substr(line.begin, line.contentEnd - line.begin);
        } else {
            decoded.clear();
            for (std::size_t q = line.begin; q < line.contentEnd; q += 2) {
                const char16_t u = unitAt(q);
                // A high surrogate joins the low one after it, if that still lies in this line:
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                if (u >= 0xD800 && u <= 0xDBFF && q + 2 < line.contentEnd) {
                    const char16_t low = unitAt(q + 2);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        appendUtf8(decoded, 0x10000 + ((u - 0xD800U) << 10) + (low - 0xDC00U));
                        q += 2;
                        continue;
                    }
                }
                // A lone surrogate becomes U+FFFD, which is again one unit. The decoded text thus
                // takes as many units as the raw line, and setValue relies on that to turn a
                // prefix back into bytes.
                appendUtf8(decoded, u >= 0xD800 && u <= 0xDFFF ? Replacement : u);
            }
            line.text = decoded;
        }
        classify(line);
        if (!visit(line))
            return;
        // Each round consumes content or a line end, so the scan moves on; a line end at the very
        // end starts no further empty line.
        pos = p;
    }
}

std::optional<std::string> IniText::value(std::string_view section, std::string_view key) const
{
    std::optional<std::string> result;
    bool inSection = false;
    forEachLine([&](const Line &line) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                return false; // only the first section of the name counts
            inSection = equalsIgnoringAsciiCase(line.name, section);
        } else if (inSection && line.kind == LineKind::Key
                   && equalsIgnoringAsciiCase(line.name, key)) {
            std::string_view v = line.text.substr(line.valueBegin, line.valueEnd - line.valueBegin);
            // The size check keeps a lone quote as it is. Only one pair goes, and blanks inside it
            // stay part of the value.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            result = std::string(v);
            return false;
        }
        return true;
    });
    return result;
}

std::optional<std::int32_t> IniText::integer(std::string_view section, std::string_view key) const
{
    const std::optional<std::string> text = value(section, key);
    return text ? StrToInt(*text) : std::nullopt;
}

std::string IniText::newline() const
{
    std::string result = "\r\n";
    forEachLine([&](const Line &line) {
        if (line.lineEnd.empty())
            return true;
        result = line.lineEnd;
        return false;
    });
    return result;
}

std::string IniText::encode(std::string_view utf8) const
{
    if (unitSize() == 1)
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size() * 2);
    const auto put = [&](char32_t u) {
        const auto hi = static_cast<char>((u >> 8) & 0xFF);
        const auto lo = static_cast<char>(u & 0xFF);
        if (m_encoding == Encoding::Utf16Be) {
            out += hi;
            out += lo;
        } else {
            out += lo;
            out += hi;
        }
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = nextCodePoint(utf8, i);
        if (cp >= 0x10000) {
            // The reverse of the decoding in forEachLine: U+1F600 gives D83D, then DE00.
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

// Inserts one line, or two when second is not empty, at a raw offset that must be a line boundary.
// With newlineFirst the line before has no line end, so one goes in front and the text again ends
// without one: "a=1" becomes "a=1", line end, "b=2".
void IniText::insertLines(std::size_t at,
                          bool newlineFirst,
                          std::string_view first,
                          std::string_view second)
{
    const std::string nl = newline();
    std::string text;
    if (newlineFirst) {
        text = nl + std::string(first);
        if (!second.empty())
            text += nl + std::string(second);
    } else {
        text = std::string(first) + nl;
        if (!second.empty())
            text += std::string(second) + nl;
    }
    m_bytes.insert(at, encode(text));
}

void IniText::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    value = value.substr(0, value.find_first_of("\r\n"));

    bool sectionFound = false;
    bool inSection = false;
    bool keyFound = false;
    Line keyLine;
    std::string keyPrefix; // the key line's text up to its value
    Line lastEntry;        // the header, then the section's last entry line
    Line lastLine;
    bool anyLine = false;
    forEachLine([&](const Line &line) {
        anyLine = true;
        lastLine = line;
        if (line.kind == LineKind::Section) {
            // Stopping here leaves lastLine short of the text's end, which does no harm: it is
            // used only when the section was not found, and then the scan runs through.
            if (inSection)
                return false;
            if (!sectionFound && equalsIgnoringAsciiCase(line.name, section)) {
                sectionFound = inSection = true;
                // Starting from the header puts the first key of an empty section right below it.
                lastEntry = line;
            }
        } else if (inSection && (line.kind == LineKind::Key || line.kind == LineKind::Other)) {
            if (line.kind == LineKind::Key && equalsIgnoringAsciiCase(line.name, key)) {
                keyFound = true;
                keyLine = line;
                // Copied because the view in keyLine may point into the scan's buffer, which is
                // gone once forEachLine returns.
                keyPrefix = std::string(line.text.substr(0, line.valueBegin));
                return false;
            }
            lastEntry = line;
        }
        return true;
    });

    if (keyFound) {
        // Keep the line's own bytes up to the value: its indentation, the key's spelling, the "=".
        const std::size_t prefixBytes
            = unitSize() == 1 ? keyPrefix.size() : 2 * utf16Length(keyPrefix);
        // Everything from the value to the line end goes, old quotes and trailing blanks included.
        // For "k = 1" in UTF-16 the prefix "k = " is 4 units, so 8 bytes stay.
        m_bytes.replace(keyLine.begin + prefixBytes,
                        keyLine.contentEnd - keyLine.begin - prefixBytes,
                        encode(value));
    } else {
        std::string keyText = std::string(key) + "=" + std::string(value);
        if (sectionFound) {
            insertLines(lastEntry.end, lastEntry.lineEnd.empty(), keyText, {});
        } else {
            const std::string header = "[" + std::string(section) + "]";
            if (anyLine)
                insertLines(lastLine.end, lastLine.lineEnd.empty(), header, keyText);
            else
                insertLines(m_bodyBegin, false, header, keyText);
        }
    }
    // The edit changed the size, and the next scan stops at m_bodyEnd; the mark and the encoding
    // stay as they were.
    m_bodyEnd = m_bodyBegin + (m_bytes.size() - m_bodyBegin) / unitSize() * unitSize();
}
