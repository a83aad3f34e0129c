/*
 * Thin wrappers over chdir and stat that turn a failed call into false, and a plain joining of
 * folder and name that never looks at the disk.
 */
#include "settings/WorkingFolder.h"

#include <sys/stat.h>
#include <unistd.h>

bool SetWorkingFolder(const std::string &dPath)
{
    return ::chdir(dPath.c_str()) == 0;
}

bool FolderExists(const std::string &path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileInFolder(const std::string &dPath, std::string_view name)
{
    std::string path = dPath;
    path += '/';
    path += name;
    return path;
}
