#pragma once

#include <cstdint>

// A moment: days since 1899-12-30 00:00 local time; the fraction is the time of day.
using TDateTime = double;

constexpr std::int64_t MSecsPerDay = 86'400'000;

struct TimeParts
{
    std::uint16_t hour = 0;
    std::uint16_t min = 0;
    std::uint16_t sec = 0;
    std::uint16_t msec = 0;

    friend bool operator==(const TimeParts &, const TimeParts &) = default;
};

// A local date and time as the clock reports it.
struct LocalTime
{
    int year = 1899;
    int month = 12;
    int day = 30;
    std::uint16_t hour = 0;
    std::uint16_t min = 0;
    std::uint16_t sec = 0;
    std::uint16_t msec = 0;
};

// a / b rounded down rather than towards zero; b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b);

TDateTime EncodeDate(int year, int month, int day);
// Throws EConvertError (ConvertError.h) for a field out of range.
TDateTime EncodeTime(std::uint16_t hour, std::uint16_t min, std::uint16_t sec, std::uint16_t msec);
// The same time of day, or duration, in milliseconds.
std::int64_t
EncodeTimeMSecs(std::uint16_t hour, std::uint16_t min, std::uint16_t sec, std::uint16_t msec);
TimeParts DecodeTime(TDateTime x);
// The time of day of a count of milliseconds, or the parts of a duration; a negative count is
// taken apart as its size is, as DecodeTime does.
TimeParts DecodeMSecs(std::int64_t msecs);

// The local date and time of a count of milliseconds since 1899-12-30 00:00.
LocalTime LocalTimeFromMSecs(std::int64_t msecs);

// The moment of a local date and time, as Now() computes it from a clock reading.
TDateTime MomentOf(const LocalTime &t);

// The local time of a clock reading in milliseconds since 1899-12-30 00:00; the inverse of
// LocalTimeFromMSecs.
std::int64_t MSecsOf(const LocalTime &t);

// Day of the week of a moment, 0 = Sunday.
int DayOfWeek(TDateTime t);
// Day of the month of a moment.
int DayOfMonth(TDateTime t);
