#include "platform/desktop/FileOpener.h"

#include <string_view>

QString unquotedPath(const std::string &DCFile)
{
    std::string_view text = DCFile;
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
