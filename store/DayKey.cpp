#include "DayKey.h"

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
