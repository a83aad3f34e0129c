#pragma once

#include "engine/DateArithmetic.h"
#include "engine/SourceText.h"

#include <array>
#include <string>
#include <string_view>

// Weekday abbreviations, Sunday first, in UTF-8.
using WeekdayNames = std::array<std::string, 7>;

// The day caption's pattern, in which "%1" stands for the day of the month and "%2" for the
// weekday.
//: The main window's caption: %1 is the day of the month, %2 the weekday's abbreviation.
inline constexpr const char *DayCaptionPattern = SourceText("DayCaption", "%1 日 (%2)");
// The pattern filled in: "11 日 (水)".
std::string
DayCaption(TDateTime t, const WeekdayNames &names, std::string_view pattern = DayCaptionPattern);
