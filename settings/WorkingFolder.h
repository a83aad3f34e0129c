#pragma once

#include <string>

// The folder that holds the user's files (the settings, the message, the sound, ダブルクリック/),
// made the working folder at start-up. Nothing here throws.

// Makes dPath the working folder; callers ignore the result.
bool SetWorkingFolder(const std::string &dPath);

// True only when the path names an existing folder (symbolic links followed).
bool FolderExists(const std::string &path);
