#pragma once

#include <string>

// The file opened with its default application at the alarm, chosen once at start-up.

// Creates dPath/ダブルクリック with its parents when missing, then returns the first entry by name
// (FileNameOrder.h) that is neither "." nor ".." nor a folder (a link to a folder is a folder),
// quoted: "\"" + dPath + "/ダブルクリック/" + name + "\"", or "" when there is none.
std::string FindDoubleClickFile(const std::string &dPath);
