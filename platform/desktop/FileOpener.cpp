/*
 * Removes one pair of enclosing double quotes from a path.
 */
#include "platform/desktop/FileOpener.h"

#include <string_view>

std::string unquotedPath(const std::string &DCFile)
{
    std::string_view text = DCFile;
    // The length check keeps a lone quote from counting as both ends.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}
