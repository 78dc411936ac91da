#pragma once
// The calendar day a day key stands for. The key holds only the last two digits of the year: it is
// taken as the year ending in those digits nearest to today's year (for 29 February, the nearest
// such year in which that day exists), so that a day written ahead for next January is next
// January's and not a century earlier.
#include <optional>
#include <string_view>

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
    auto operator<=>(const CivilDate&) const = default;
};

// The number of days of `month` (1 to 12) in the Gregorian `year`.
int DaysInMonth(int year, int month);

// The key's number (yymmdd as an integer) when `name` is exactly six digits and ".txt".
std::optional<int> DayKeyNumberOfFileName(std::string_view name);

// The day of a six-digit key number, in the year nearest `todayYear`; none when the month or the
// day does not exist in any year.
std::optional<CivilDate> DateOfDayKey(int keyNumber, int todayYear);
