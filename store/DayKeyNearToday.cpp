/*
 * Applies the string form of NearestDateOfDayKey to integer keys, and turns a date back into its
 * integer key.
 */
#include "DayKeyNearToday.h"

#include "DayKey.h"

#include <cstdio>

std::optional<CivilDate> DateOfDayKeyNearToday(int keyNumber, int todayYear) {
    if (keyNumber < 0 || keyNumber > 999999) {
        return std::nullopt;
    }
    char key[8];
    // %06d restores the leading zeros: 50301 becomes "050301", 1 March of a year ending in 05.
    std::snprintf(key, sizeof key, "%06d", keyNumber);
    CivilDate date;
    if (!NearestDateOfDayKey(key, todayYear, date.year, date.month, date.day)) {
        return std::nullopt;
    }
    return date;
}

int DayKeyNumberOf(CivilDate date) {
    return date.year % 100 * 10000 + date.month * 100 + date.day;
}
