#pragma once

#include "engine/SourceText.h"

#include <stdexcept>
#include <string_view>

// The error of a value that is not a time of day; what() is the UTF-8 text shown to the user.
class EConvertError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view ConvertErrorText
    = SourceText("ConvertError", "時刻に変換できない値が渡されました");
