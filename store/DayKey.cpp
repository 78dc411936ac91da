/*
 * Converts between calendar dates and six-digit yymmdd day keys and names a key's day file;
 * reading a key back checks its text form here and leaves the choice of century to DateOfDayKey.
 */
#include "DayKey.h"

#include "DayKeyDate.h"

std::string DayKeyFromDate(int year, int month, int day) {
    // The calendar offers four-digit years only; dropping the first two digits keeps the last two.
    std::string y = std::to_string(year);
    y = y.size() > 2 ? y.substr(2) : y;
    std::string m = month < 10 ? "0" + std::to_string(month) : std::to_string(month);
    std::string d = day < 10 ? "0" + std::to_string(day) : std::to_string(day);
    return y + m + d;
}

std::string DayFileName(const std::string& dayKey) {
    return dayKey + ".txt";
}

bool NearestDateOfDayKey(const std::string& dayKey, int nearYear, int& year, int& month, int& day) {
    // The six-digit check comes before std::stoi, which would accept a sign or leading spaces.
    // "010229" gives false because no year ending in 01 is a leap year, and on false the outputs
    // are left untouched.
    if (dayKey.size() != 6) {
        return false;
    }
    for (const char c : dayKey) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const std::optional<CivilDate> date = DateOfDayKey(std::stoi(dayKey), nearYear);
    if (date) {
        year = date->year;
        month = date->month;
        day = date->day;
    }
    return date.has_value();
}
