#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a compiled help file says about its own topics: the context-number map (the internal files
// "/#IVB" and "/#STRINGS") and the default topic, title and language ("/#SYSTEM"). Every length
// and offset read from those bytes is checked, so any input gives an answer or "not found".
class ChmContextMap final
{
public:
    struct Topic
    {
        std::string path; // an entry of the file, e.g. "/topics/alarm.html"
        std::string anchor;

        friend bool operator==(const Topic &, const Topic &) = default;
    };

    ChmContextMap(std::string_view ivb, std::string_view strings, std::string_view system);

    // The topic to show for a context number: the mapped topic when it names one of `entries`
    // (the files stored in the help file), else the default topic when it does.
    std::optional<Topic> topicFor(std::int32_t context,
                                  const std::vector<std::string> &entries) const;

    // The path stored for a context number, as the help compiler wrote it.
    std::optional<std::string> mappedPath(std::int32_t context) const;

    // The title in the code page of the file's language (see ChmCharset).
    const std::string &title() const;
    std::optional<std::uint32_t> languageId() const;

    // Forward slashes, one leading slash, no doubled slashes; keeps a trailing "#anchor".
    static std::string normalizedPath(std::string_view path);
    // The entry that `path` names: the same path ignoring ASCII case, or else the longest entry
    // that ends it, since help compilers may store the absolute path of the page at build time.
    static std::optional<Topic> findEntry(std::string_view path,
                                          const std::vector<std::string> &entries);

private:
    void readSystem(std::string_view system);

    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_contexts; // context, offset
    std::string m_strings;
    std::string m_defaultTopic;
    std::string m_title;
    std::optional<std::uint32_t> m_languageId;
};
