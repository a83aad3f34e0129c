#pragma once

#include <string>
#include <string_view>

// The program's own files: its path, its folder and the help file beside it. Nothing here throws.

// The resolved path of the running program (/proc/self/exe), or "" when it cannot be read.
std::string ExecutablePath();

// The folder of a program path without a trailing "/", except the root folder, which gives "/".
std::string ProgramFolderOf(std::string_view programPath);

// The program's folder with its trailing "/", then "XQTM.chm".
std::string HelpFileOf(std::string_view programPath);
