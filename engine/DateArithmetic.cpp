/*
 * Converts between calendar dates, times of day and two scales that both start at 1899-12-30
 * 00:00: TDateTime in days and a count of whole milliseconds. Dates pass through daysFromCivil and
 * civilFromDays, which count from 1970-01-01, so their callers shift by DaysFrom1970To1899. Times
 * of day are put together and split in integer milliseconds and become a fraction of a day by one
 * division. No state is kept between calls.
 */
#include "engine/DateArithmetic.h"

#include "engine/ConvertError.h"

#include <string>

#include <cfenv>
#include <cmath>

namespace {

// Days from 0001-01-01 (proleptic Gregorian) to the given date, 0-based.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years run from March here, so the leap day is the last day of its year and shifts no month
    // start.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // March gives 0 and April (153 + 2) / 5 = 31, the days before each month.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468; // days since 1970-01-01
}

constexpr std::int64_t DaysFrom1970To1899 = -25569; // 1899-12-30 relative to 1970-01-01

struct CivilDate
{
    std::int64_t year;
    unsigned month;
    unsigned day;
};

CivilDate civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing: day 1460 gives 1459 / 365 = 3, where 1460 / 365
    // would already start year 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Months 10 and 11 counted from March are January and February, which belong to the next civil
    // year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

} // namespace

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // Rounds a negative up in size: -1 by 1000 gives -(1000 / 1000) = -1, not 0.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

TDateTime EncodeDate(int year, int month, int day)
{
    return static_cast<double>(
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))
        - DaysFrom1970To1899);
}

TDateTime EncodeTime(std::uint16_t hour, std::uint16_t min, std::uint16_t sec, std::uint16_t msec)
{
    return static_cast<double>(EncodeTimeMSecs(hour, min, sec, msec))
           / static_cast<double>(MSecsPerDay);
}

std::int64_t
EncodeTimeMSecs(std::uint16_t hour, std::uint16_t min, std::uint16_t sec, std::uint16_t msec)
{
    if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000)
        throw EConvertError(std::string(ConvertErrorText));
    return hour * 3'600'000LL + min * 60'000LL + sec * 1000LL + msec;
}

TimeParts DecodeTime(TDateTime x)
{
    // Round to the millisecond, ties to even (the default floating-point rounding mode).
    const double scaled = x * static_cast<double>(MSecsPerDay);
    // Converting NaN, an infinity or a value beyond 64 bits to an integer is undefined, so these
    // read as 00:00:00.000.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        return {};
    return DecodeMSecs(static_cast<std::int64_t>(std::nearbyint(scaled)));
}

TimeParts DecodeMSecs(std::int64_t t)
{
    const std::int64_t d = (t < 0 ? -t : t) % MSecsPerDay;
    return {static_cast<std::uint16_t>(d / 3'600'000),
            static_cast<std::uint16_t>((d / 60'000) % 60),
            static_cast<std::uint16_t>((d % 60'000) / 1000),
            static_cast<std::uint16_t>(d % 1000)};
}

LocalTime LocalTimeFromMSecs(std::int64_t msecs)
{
    // Flooring keeps ms within the day before the epoch too: -1 becomes day -1 and 86,399,999 ms,
    // 1899-12-29 23:59:59.999.
    const std::int64_t days = floorDiv(msecs, MSecsPerDay);
    const std::int64_t ms = msecs - days * MSecsPerDay;
    const CivilDate date = civilFromDays(days + DaysFrom1970To1899);
    return {static_cast<int>(date.year),
            static_cast<int>(date.month),
            static_cast<int>(date.day),
            static_cast<std::uint16_t>(ms / 3'600'000),
            static_cast<std::uint16_t>(ms / 60'000 % 60),
            static_cast<std::uint16_t>(ms / 1000 % 60),
            static_cast<std::uint16_t>(ms % 1000)};
}

TDateTime MomentOf(const LocalTime &t)
{
    return EncodeDate(t.year, t.month, t.day) + EncodeTime(t.hour, t.min, t.sec, t.msec);
}

std::int64_t MSecsOf(const LocalTime &t)
{
    // EncodeDate gives a whole number of days, so the cast loses nothing.
    const auto days = static_cast<std::int64_t>(EncodeDate(t.year, t.month, t.day));
    return days * MSecsPerDay + t.hour * 3'600'000LL + t.min * 60'000LL + t.sec * 1000LL + t.msec;
}

int DayOfWeek(TDateTime t)
{
    // 1899-12-30 was a Saturday.
    const auto days = static_cast<std::int64_t>(std::floor(t));
    // Day 0 gives 6 and day 1 gives 0; the added 7 lifts negative remainders, so day -7 also gives
    // 6.
    return static_cast<int>(((days + 6) % 7 + 7) % 7);
}

int DayOfMonth(TDateTime t)
{
    const auto days = static_cast<std::int64_t>(std::floor(t));
    return static_cast<int>(civilFromDays(days + DaysFrom1970To1899).day);
}
