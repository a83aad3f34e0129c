/*
 * Walks a directory stream and tells folders from other entries, asking the file system only when
 * the entry's own type leaves that open.
 */
#include "settings/FolderListing.h"

#include <sys/stat.h>

FolderListing::FolderListing(const std::string &folder)
    : m_dir(::opendir(folder.c_str()))
{}

FolderListing::~FolderListing()
{
    if (m_dir != nullptr)
        ::closedir(m_dir);
}

const dirent *FolderListing::next()
{
    return m_dir != nullptr ? ::readdir(m_dir) : nullptr;
}

bool FolderListing::isFolder(const dirent &entry) const
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    // The file system may not report the type at all.
    struct stat st = {};
    // The name is looked up inside the open folder, and flag 0 follows links.
    return m_dir != nullptr && ::fstatat(::dirfd(m_dir), entry.d_name, &st, 0) == 0
           && S_ISDIR(st.st_mode);
}
