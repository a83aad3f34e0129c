#pragma once

#include <string>
#include <string_view>

// The folder that holds the user's files (the settings, the message, the sound, ダブルクリック/),
// made the working folder at start-up. Nothing here throws.

// Makes dPath the working folder; callers ignore the result.
bool SetWorkingFolder(const std::string &dPath);

// True only when the path names an existing folder (symbolic links followed).
bool FolderExists(const std::string &path);

// A file in that folder by its full path: dPath, one "/", then the name ("/" gives "//name"). The
// user's files are always read by such a path, never through the working folder.
std::string FileInFolder(const std::string &dPath, std::string_view name);
