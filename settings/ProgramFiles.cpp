/*
 * Derives the program's folder and the paths beside it by cutting and joining at "/"; only
 * ProgramFolder asks the system.
 */
#include "settings/ProgramFiles.h"

#include <filesystem>
#include <system_error>

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : ProgramFolderOf(path.native());
}

std::string ProgramFolderOf(std::string_view programPath)
{
    const std::size_t slash = programPath.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    std::string_view folder = programPath.substr(0, slash);
    // "/opt//prog" gives "/opt"; "/prog" leaves nothing here and becomes "/" below.
    while (!folder.empty() && folder.back() == '/')
        folder.remove_suffix(1);
    return folder.empty() ? std::string("/") : std::string(folder);
}

std::string BesideProgram(std::string_view programFolder, std::string_view name)
{
    std::string path(programFolder);
    // A "/" after an empty folder would make the name a root path.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}
