#include "settings/DoubleClickFile.h"

#include "settings/FileNameOrder.h"
#include "settings/FilesFolder.h"
#include "settings/FolderListing.h"

#include <string_view>
#include <system_error>

std::string MakeDoubleClickFolder(const std::string &dPath)
{
    const std::string folder = dPath + "/ダブルクリック";
    // A folder that cannot be made holds no file to find.
    [[maybe_unused]] const std::error_code ignored = MakePrivateFolder(folder);
    return folder;
}

std::string FindDoubleClickFile(const std::string &dPath)
{
    // Without a program folder the joined name would be the root's "/ダブルクリック".
    if (dPath.empty())
        return {};
    const std::string folder = MakeDoubleClickFolder(dPath);
    std::string first;
    bool found = false;
    FolderListing listing(folder);
    while (const dirent *entry = listing.next()) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || listing.isFolder(*entry))
            continue;
        if (!found || FileNameLess(name, first)) {
            found = true;
            first = name;
        }
    }
    if (!found)
        return {};
    return folder + "/" + first;
}
