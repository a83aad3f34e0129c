#pragma once

#include "engine/SourceText.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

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

// The conversion error; what() is the UTF-8 message shown to the user.
class EConvertError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view ConvertErrorText
    = SourceText("ClockValues", "時刻に変換できない値が渡されました");

// One reading of the clock: the local date and time, and the real time elapsed at that instant in
// milliseconds from an arbitrary origin. Elapsed time moves on evenly while the local time may
// jump: summer time, a new time zone or a clock set by hand move the local time only. Time spent
// suspended counts as elapsed.
struct ClockReading
{
    LocalTime local;
    std::int64_t elapsed = 0;
};

// The local clock, read to the millisecond, with the real time elapsed beside it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual ClockReading read() const = 0;
    // The local date and time at an elapsed time of a reading, past or to come, by the time zone's
    // rules as they stand now: a summer-time change to come is foreseen, a clock set is not.
    virtual LocalTime localAt(std::int64_t elapsed) const = 0;
};

// Weekday abbreviations, Sunday first, in UTF-8.
using WeekdayNames = std::array<std::string, 7>;

// a / b rounded down rather than towards zero; b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b);

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(std::uint16_t hour, std::uint16_t min, std::uint16_t sec, std::uint16_t msec);
TimeParts DecodeTime(TDateTime x);

// The local date and time of a count of milliseconds since 1899-12-30 00:00.
LocalTime LocalTimeFromMSecs(std::int64_t msecs);

// The moment of a local date and time, as Now() computes it from a clock reading.
TDateTime MomentOf(const LocalTime &t);

// The local time of a clock reading in milliseconds since 1899-12-30 00:00; the inverse of
// LocalTimeFromMSecs.
std::int64_t MSecsOf(const LocalTime &t);

// The moment that Now() returns when the clock reads these milliseconds.
TDateTime MomentOfMSecs(std::int64_t msecs);

TDateTime Now(const Clock &clock);
TDateTime Date(const Clock &clock);

// Day of the week of a moment, 0 = Sunday.
int DayOfWeek(TDateTime t);
// Day of the month of a moment.
int DayOfMonth(TDateTime t);

// The integer conversion of number texts: decimal or "$"/"x"/"0x" hexadecimal, else the default.
std::int32_t StrToIntDef(std::string_view text, std::int32_t def);
// Decimal without leading zeros.
std::string IntToStr(std::int64_t value);
// The day caption's pattern, in which "%1" stands for the day of the month and "%2" for the
// weekday.
//: The main window's caption: %1 is the day of the month, %2 the weekday's abbreviation.
inline constexpr const char *DayCaptionPattern = SourceText("ClockValues", "%1 日 (%2)");
// The pattern filled in: "11 日 (水)".
std::string
DayCaption(TDateTime t, const WeekdayNames &names, std::string_view pattern = DayCaptionPattern);
