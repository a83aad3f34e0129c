#include "settings/ProgramFiles.h"

#include <filesystem>
#include <system_error>

std::string ExecutablePath()
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string ProgramFolderOf(std::string_view programPath)
{
    const std::size_t slash = programPath.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    std::string_view folder = programPath.substr(0, slash);
    while (!folder.empty() && folder.back() == '/')
        folder.remove_suffix(1);
    return folder.empty() ? std::string("/") : std::string(folder);
}

std::string HelpFileOf(std::string_view programPath)
{
    const std::size_t slash = programPath.rfind('/');
    const std::string_view folder
        = slash == std::string_view::npos ? std::string_view() : programPath.substr(0, slash + 1);
    return std::string(folder) + "XQTM.chm";
}
