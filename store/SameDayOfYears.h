#pragma once
// The same month and day in every year that has something written for it, newest first: what was
// written on this day one, five, ten years ago. Only the day files of that month and day are
// opened (at most a hundred names: the key holds two digits of the year), never the whole folder.
// 29 February has its own entries; on 28 February of a year without a 29 February, the leap days'
// entries come too, each beside its year's 28 February.
#include "DayKeyDate.h"

#include <string>
#include <vector>

struct YearOfDay {
    CivilDate date;
    int keyNumber = 0;    // yymmdd
    std::string bytes;    // exactly as in the day file
    bool readable = true; // false: the file is there but cannot be read (bytes empty)
};

// `selected`: the day whose month and day are looked back on; a day file of no bytes is not listed.
// The key's year is placed by DateOfDayKeyNearToday with `todayYear`.
std::vector<YearOfDay> SameDayOfYears(const std::string& directory, CivilDate selected, int todayYear);

// Whether the Gregorian `year` has a 29 February.
bool IsLeapYear(int year);
