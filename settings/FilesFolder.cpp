/*
 * Works out where the user's files lie and makes that folder on disk. An empty path stands for no
 * usable home and is passed along unchanged until MakeFilesFolder turns it into an exception.
 * MakePrivateFolder reports failures as error codes instead, so a caller such as
 * MakeDoubleClickFolder can ignore them.
 */
#include "settings/FilesFolder.h"

#include "settings/DoubleClickFile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace {

bool isAbsolute(const char *path)
{
    return path != nullptr && path[0] == '/';
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string accountHome()
{
    // sysconf gives -1 when the system names no limit, hence the fallback size.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry = {};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0
        || found == nullptr || found->pw_dir == nullptr)
        return {};
    // pw_dir points into buffer, so it is copied into the returned string before buffer goes.
    return found->pw_dir;
}

} // namespace

std::string UsersOwnFolderOf(const char *xdgDataHome, const char *home)
{
    if (isAbsolute(xdgDataHome))
        return withoutTrailingSlashes(xdgDataHome) + "/XQTimer";
    if (isAbsolute(home)) {
        const std::string folder = withoutTrailingSlashes(home);
        // A home of "/" becomes empty here, giving "/.local/share/XQTimer" without a doubled
        // slash.
        return (folder == "/" ? std::string() : folder) + "/.local/share/XQTimer";
    }
    return {};
}

std::string UsersOwnFolder()
{
    const char *home = std::getenv("HOME");
    // A relative HOME still counts as set: the account's home is not tried, and without an
    // absolute XDG_DATA_HOME the result is "".
    if (home != nullptr && home[0] != '\0')
        return UsersOwnFolderOf(std::getenv("XDG_DATA_HOME"), home);
    const std::string account = accountHome();
    return UsersOwnFolderOf(std::getenv("XDG_DATA_HOME"), account.c_str());
}

std::string FilesFolder(FilesPlace place, const std::string &programFolder)
{
    return place == FilesPlace::UsersOwnFolder ? UsersOwnFolder() : programFolder;
}

EFolderError::EFolderError(const std::string &folder, const std::string &reason)
    : std::runtime_error(FillIn(FolderErrorText, {folder, reason}))
    , m_folder(folder)
    , m_reason(reason)
{}

std::error_code MakePrivateFolder(const std::string &folder)
{
    struct stat status = {};
    if (::stat(folder.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? std::error_code()
                                       : std::make_error_code(std::errc::not_a_directory);
    // Only a missing name is worth making; other errors, such as a file in the middle of the path,
    // go back to the caller.
    if (errno != ENOENT)
        return {errno, std::generic_category()};
    const std::string named = withoutTrailingSlashes(folder);
    const std::string::size_type slash = named.rfind('/');
    // Parents are made first, by recursion that ends at the nearest existing one: for "/a/b/c"
    // with only "/a" there, "/a/b" is made, then "/a/b/c". A slash at position 0 means the parent
    // is the root, which needs no making.
    if (slash != std::string::npos && slash > 0) {
        if (const std::error_code error = MakePrivateFolder(named.substr(0, slash)))
            return error;
    }
    if (::mkdir(folder.c_str(), 0700) == 0)
        return {};
    // Kept because the stat below may overwrite errno.
    const int refused = errno;
    // Another start of the program may have made it just now.
    if (refused == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return {};
    return {refused, std::generic_category()};
}

void MakeFilesFolder(const std::string &folder)
{
    // Without a home there is no folder of the user's: a relative name would land in whatever
    // the working folder is.
    if (folder.empty() || folder.front() != '/')
        throw EFolderError(folder,
                           std::make_error_code(std::errc::no_such_file_or_directory).message());
    if (const std::error_code error = MakePrivateFolder(folder))
        throw EFolderError(folder, error.message());
    // As at every start.
    MakeDoubleClickFolder(folder);
}
