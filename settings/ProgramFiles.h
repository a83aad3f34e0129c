#pragma once

#include <string>
#include <string_view>

// The program's own files: its folder and the files beside it. Nothing here throws.

// The folder of the running program (/proc/self/exe, links resolved) as ProgramFolderOf gives
// it, or "" when the program's path cannot be read.
std::string ProgramFolder();

// The folder of a program path without a trailing "/", except the root folder, which gives "/";
// "" for a bare name.
std::string ProgramFolderOf(std::string_view programPath);

// A file of the program's beside it: the folder, a "/" unless the folder ends with one, then the
// name; the bare name without a folder.
std::string BesideProgram(std::string_view programFolder, std::string_view name);
