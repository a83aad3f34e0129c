#pragma once

#include <string>

// Opens a file with the application the desktop associates with it, as a double-click would.
class FileOpener
{
public:
    virtual ~FileOpener() = default;
    // The path's bytes as the file system holds them, whatever their encoding. Returns at once;
    // whether an application could be found is not reported.
    virtual void openFile(const std::string &path) = 0;
};
