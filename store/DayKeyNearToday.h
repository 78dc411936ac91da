#pragma once
// The one rule by which the looking-back views turn a day key into a date: the key's two-digit
// year is the year ending in those digits nearest to today's (for 29 February, the nearest such
// year in which that day exists). "Today" is given, never read here, so that tests fix it.
#include "DayKeyDate.h"

#include <optional>

std::optional<CivilDate> DateOfDayKeyNearToday(int keyNumber, int todayYear);

// The key of a date: the year's last two digits, the month, the day (yymmdd).
int DayKeyNumberOf(CivilDate date);
