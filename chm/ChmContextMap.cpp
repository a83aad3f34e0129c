/*
 * Resolves a help context number to a stored page. The constructor reads the context records and
 * the system entries once, and the const lookups then work on what the members hold. topicFor
 * turns a number into a path with mappedPath and matches that path against the caller's list with
 * findEntry, turning to the default topic when either step fails. Both sides of a match pass
 * through normalizedPath, so slash style and a missing leading slash make no difference.
 */
#include "chm/ChmContextMap.h"

#include "text/AsciiCase.h"

#include <algorithm>

namespace {

constexpr std::uint16_t SystemDefaultTopic = 2;
constexpr std::uint16_t SystemTitle = 3;
constexpr std::uint16_t SystemLanguage = 4;

std::optional<std::uint32_t> readU32(std::string_view bytes, std::size_t pos)
{
    // Testing pos first keeps the unsigned subtraction from wrapping.
    if (pos > bytes.size() || bytes.size() - pos < 4)
        return std::nullopt;
    // Little-endian on any machine: the bytes 34 12 00 00 give 0x1234.
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[pos + i]);
    return value;
}

std::optional<std::uint16_t> readU16(std::string_view bytes, std::size_t pos)
{
    if (pos > bytes.size() || bytes.size() - pos < 2)
        return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[pos])
                                      | static_cast<unsigned char>(bytes[pos + 1]) << 8);
}

// A #SYSTEM string ends at its first NUL or at the end of its entry.
std::string entryString(std::string_view data)
{
    return std::string(data.substr(0, data.find('\0')));
}

} // namespace

ChmContextMap::ChmContextMap(std::string_view ivb,
                             std::string_view strings,
                             std::string_view system)
    : m_strings(strings)
{
    if (const auto declared = readU32(ivb, 0)) {
        // The declared length does not count its own four bytes and is cut to what is present. A
        // partial record at the end is dropped: with 20 bytes declared and present, records at 4
        // and 12 are read and the last four bytes ignored.
        const std::size_t length = std::min<std::size_t>(*declared, ivb.size() - 4);
        for (std::size_t pos = 4; pos + 8 <= 4 + length; pos += 8)
            m_contexts.emplace_back(*readU32(ivb, pos), *readU32(ivb, pos + 4));
    }
    readSystem(system);
}

void ChmContextMap::readSystem(std::string_view system)
{
    // A 4-byte version, then entries of a 16-bit code, a 16-bit length and that many bytes.
    std::size_t pos = 4;
    while (pos < system.size()) {
        const auto code = readU16(system, pos);
        const auto length = readU16(system, pos + 2);
        // A length read at pos + 2 proves that four bytes remain, so the subtraction cannot wrap.
        // A cut-off entry ends the loop, and values found before it stay.
        if (!code || !length || system.size() - pos - 4 < *length)
            break;
        const std::string_view data = system.substr(pos + 4, *length);
        // The first non-empty string of a code wins; an empty one leaves room for a later entry.
        if (*code == SystemDefaultTopic && m_defaultTopic.empty())
            m_defaultTopic = entryString(data);
        else if (*code == SystemTitle && m_title.empty())
            m_title = entryString(data);
        else if (*code == SystemLanguage && !m_languageId)
            m_languageId = readU32(data, 0);
        pos += 4 + std::size_t{*length};
    }
}

std::optional<ChmContextMap::Topic>
ChmContextMap::topicFor(std::int32_t context, const std::vector<std::string> &entries) const
{
    if (const auto path = mappedPath(context)) {
        if (auto topic = findEntry(*path, entries))
            return topic;
    }
    if (m_defaultTopic.empty())
        return std::nullopt;
    return findEntry(m_defaultTopic, entries);
}

std::optional<std::string> ChmContextMap::mappedPath(std::int32_t context) const
{
    // The cast keeps the bits, so context -1 looks up 0xFFFFFFFF.
    const auto key = static_cast<std::uint32_t>(context);
    for (const auto &[number, offset] : m_contexts) {
        // A record with an unusable offset does not end the search; a later record with the same
        // number may still answer.
        if (number != key || offset >= m_strings.size())
            continue;
        // A string without its NUL counts as cut short and is refused, as is an empty one.
        const std::size_t end = m_strings.find('\0', offset);
        if (end == std::string::npos || end == offset)
            continue;
        return m_strings.substr(offset, end - offset);
    }
    return std::nullopt;
}

const std::string &ChmContextMap::title() const
{
    return m_title;
}

std::optional<std::uint32_t> ChmContextMap::languageId() const
{
    return m_languageId;
}

std::string ChmContextMap::normalizedPath(std::string_view path)
{
    // "ms-its:XQTM.chm::/page.html" names a page of a help file after the "::".
    if (const std::size_t split = path.rfind("::"); split != std::string_view::npos)
        path.remove_prefix(split + 2);
    std::string result;
    result.reserve(path.size() + 1);
    for (char c : path) {
        if (c == '\\')
            c = '/';
        // Drops leading and repeated slashes; the single leading one is added with the first other
        // character. So "a\b//c" becomes "/a/b/c".
        if (c == '/' && (result.empty() || result.back() == '/'))
            continue;
        if (result.empty())
            result += '/';
        result += c;
    }
    return result.empty() ? std::string(1, '/') : result;
}

std::optional<ChmContextMap::Topic>
ChmContextMap::findEntry(std::string_view path, const std::vector<std::string> &entries)
{
    std::string file = normalizedPath(path);
    std::string anchor;
    // Searching from the last slash leaves a "#" in a folder name alone: "/a#b/c.html#top" splits
    // into "/a#b/c.html" and "top".
    if (const std::size_t hash = file.find('#', file.rfind('/')); hash != std::string::npos) {
        anchor = file.substr(hash + 1);
        file.resize(hash);
    }
    if (file.size() < 2 || file.back() == '/')
        return std::nullopt;

    // The best tail match so far, used only if no entry matches in full. For
    // "/c:/build/topics/a.html", the entry "/topics/a.html" (14) beats "/a.html" (7) in either
    // order; of equal lengths the first stays.
    const std::string *tail = nullptr;
    std::size_t tailLength = 0;
    for (const std::string &entry : entries) {
        const std::string name = normalizedPath(entry);
        if (name.size() < 2 || name.back() == '/')
            continue;
        if (equalsIgnoringAsciiCase(name, file))
            return Topic{entry, anchor};
        // Every normalized name starts with "/", so a tail match always starts at a folder.
        if (name.size() < file.size() && name.size() > tailLength
            && equalsIgnoringAsciiCase(std::string_view(file).substr(file.size() - name.size()),
                                       name)) {
            tail = &entry;
            tailLength = name.size();
        }
    }
    if (!tail)
        return std::nullopt;
    return Topic{*tail, anchor};
}
