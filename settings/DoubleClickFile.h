#pragma once

#include <string>

// The file opened with its default application at the alarm, chosen once at start-up.

// Makes dPath/ダブルクリック with its parents when missing (MakePrivateFolder; a name taken by a
// file is left as it is) and returns its path.
std::string MakeDoubleClickFolder(const std::string &dPath);

// Makes dPath/ダブルクリック as above, then returns the path of its first entry by name
// (FileNameOrder.h) that is neither "." nor ".." nor a folder (a link to a folder is a folder):
// dPath + "/ダブルクリック/" + name, or "" when there is none.
std::string FindDoubleClickFile(const std::string &dPath);
