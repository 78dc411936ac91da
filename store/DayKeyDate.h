#pragma once
// The calendar day a day key stands for. The key holds only the last two digits of the year: it is
// taken as the latest year ending in those digits that is not after the current year (for 29
// February, the latest such year in which that day exists).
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

// The day of a six-digit key number; none when the month or the day does not exist.
std::optional<CivilDate> DateOfDayKey(int keyNumber, int currentYear);
