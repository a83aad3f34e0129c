#pragma once

#include <string>

#include <dirent.h>

// A folder's entries, read once in the order the file system gives them; the folder is closed on
// every path. A folder that cannot be opened lists nothing.
class FolderListing final
{
public:
    explicit FolderListing(const std::string &folder);
    ~FolderListing();
    FolderListing(const FolderListing &) = delete;
    FolderListing &operator=(const FolderListing &) = delete;

    // The next entry, or nullptr at the end (or when the folder could not be opened).
    const dirent *next();
    // True when the entry is a folder; a link counts as what it points to.
    bool isFolder(const dirent &entry) const;

private:
    DIR *m_dir;
};
