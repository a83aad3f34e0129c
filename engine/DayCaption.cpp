/*
 * Fills a moment's day of the month and weekday name into a pattern.
 */
#include "engine/DayCaption.h"

std::string DayCaption(TDateTime t, const WeekdayNames &names, std::string_view pattern)
{
    return FillIn(pattern,
                  {std::to_string(DayOfMonth(t)), names[static_cast<std::size_t>(DayOfWeek(t))]});
}
