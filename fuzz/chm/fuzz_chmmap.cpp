#include "chm/ChmContextMap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::uint32_t readLittleEndian(const std::uint8_t *data, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = (value << 8) | data[i];
    return value;
}

// The stored files to match against: the last folder and name of each #STRINGS entry, so that
// matching by the end of a stored path gets exercised, plus a few fixed names.
std::vector<std::string> entriesFrom(std::string_view strings)
{
    std::vector<std::string> entries{"/index.html", "/topics/alarm.html", "/topics/"};
    std::size_t start = 0;
    while (start < strings.size() && entries.size() < 64) {
        std::size_t end = strings.find('\0', start);
        if (end == std::string_view::npos)
            end = strings.size();
        const std::string_view path = strings.substr(start, end - start);
        std::size_t from = path.rfind('/');
        if (from != std::string_view::npos && from > 0) {
            if (const std::size_t before = path.rfind('/', from - 1);
                before != std::string_view::npos)
                from = before;
        }
        entries.emplace_back(from == std::string_view::npos ? path : path.substr(from));
        start = end + 1;
    }
    return entries;
}

} // namespace

// Input: [u16 #IVB size][u16 #STRINGS size][i32 context], then #IVB, #STRINGS and #SYSTEM, the
// last taking whatever remains; sizes past the end are cut to it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 8)
        return 0;
    std::size_t ivbSize = readLittleEndian(data, 2);
    std::size_t stringsSize = readLittleEndian(data + 2, 2);
    const auto context = static_cast<std::int32_t>(readLittleEndian(data + 4, 4));
    std::string_view rest(reinterpret_cast<const char *>(data + 8), size - 8);
    ivbSize = std::min(ivbSize, rest.size());
    const std::string_view ivb = rest.substr(0, ivbSize);
    rest.remove_prefix(ivbSize);
    stringsSize = std::min(stringsSize, rest.size());
    const std::string_view strings = rest.substr(0, stringsSize);
    rest.remove_prefix(stringsSize);

    const ChmContextMap map(ivb, strings, rest);
    const std::vector<std::string> entries = entriesFrom(strings);
    for (const std::int32_t number : {context, 0, 200, 300}) {
        if (const auto topic = map.topicFor(number, entries)) {
            // A topic is always one of the stored files offered, never a folder.
            if (std::find(entries.begin(), entries.end(), topic->path) == entries.end()
                || topic->path.back() == '/')
                __builtin_trap();
        }
        (void)map.mappedPath(number);
    }
    (void)map.title();
    (void)map.languageId();
    return 0;
}
