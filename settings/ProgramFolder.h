#pragma once

#include <string>
#include <string_view>

// The program folder and the files found in it at start-up. Nothing here throws
// or shows a message; a failing step selects its fallback silently.

// The resolved path of the running program (/proc/self/exe), or "" when it cannot be read.
std::string ExecutablePath();

// The folder of a program path without a trailing "/", except the root folder, which gives "/".
std::string ProgramFolderOf(std::string_view programPath);

// Makes dPath the working folder; callers ignore the result.
bool SetWorkingFolder(const std::string &dPath);

// True only when the path names an existing folder (symbolic links followed).
bool FolderExists(const std::string &path);

struct SoundFile
{
    bool UseSound = false;
    std::string name; // the bare name of the entry, no folder
};

// The first entry of dPath matching *.wav (ASCII letter case ignored, as on Windows), else the
// first matching *.mid, else the first matching *.ogg, *.flac or *.mp3 (one kind among these
// three); "first" is by name (FileNameOrder.h). An entry counts whatever it is, even a folder.
SoundFile FindSoundFile(const std::string &dPath);

// Creates dPath/ダブルクリック with its parents when missing, then returns the first entry by name
// (FileNameOrder.h) that is neither "." nor ".." nor a folder (a link to a folder is a folder),
// quoted: "\"" + dPath + "/ダブルクリック/" + name + "\"", or "" when there is none.
std::string FindDoubleClickFile(const std::string &dPath);

// The program's folder with its trailing "/", then "XQTM.chm".
std::string HelpFileOf(std::string_view programPath);
