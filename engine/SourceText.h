#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Marks a text the program shows. The text is Japanese, the source language of the translation
// catalog; the catalog's update finds it by this function's name, with its context, and the user
// interface looks it up under the same context where it shows it. So the code without Qt keeps
// its texts, and under a Japanese locale they are shown as they are.
constexpr const char *SourceText(const char * /*context*/, const char *text)
{
    return text;
}

// The pattern with each "%1" ... "%9" replaced by the value of that number; a number without a
// value, and every other "%", stay as they are.
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values);
