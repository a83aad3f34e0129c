#pragma once

#include <string_view>

// Orders file names the way NTFS sorts the entries of a folder, so that "the first file" of the
// program folder is the one a user of the Windows program would expect: each name is read as
// UTF-16, every unit is upper-cased on its own, and the units are compared as numbers.
//
// Names are bytes on Linux. Valid UTF-8 is decoded to UTF-16, so a character beyond U+FFFF
// (a surrogate pair) sorts before U+E000 to U+FFFF, as on NTFS. A byte that is not part of valid
// UTF-8 stands for the unit U+DC00 plus its value, a lone low surrogate that no valid name
// yields: such names sort in a fixed place instead of being refused. Upper-casing covers the
// letters of the Latin, Greek and Cyrillic scripts and the full-width Latin letters; kana and
// kanji have no case. Names that are equal under these rules keep their byte order, so the
// result never depends on the order of the listing.
bool FileNameLess(std::string_view a, std::string_view b);
