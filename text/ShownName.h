#pragma once

#include <string>
#include <string_view>

// A file name's bytes as text to show: its valid UTF-8 as it is, and every byte that begins no
// valid sequence (a Latin-1 or Shift_JIS name from an old disk) written as \xHH, so that no byte
// is lost from what is shown.
std::string ShownName(std::string_view bytes);
