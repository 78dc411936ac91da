#include "DayKeyDate.h"

namespace {

// The Gregorian calendar repeats every 400 years: further back finds nothing new.
constexpr int kCenturiesToTry = 4;

} // namespace

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<int> DayKeyNumberOfFileName(std::string_view name) {
    if (name.size() != 10 || name.substr(6) != ".txt")
        return std::nullopt;
    int number = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = name[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::optional<CivilDate> DateOfDayKey(int keyNumber, int currentYear) {
    const int yy = keyNumber / 10000;
    const int month = keyNumber / 100 % 100;
    const int day = keyNumber % 100;
    if (keyNumber < 0 || yy > 99 || month < 1 || month > 12 || day < 1)
        return std::nullopt;
    int year = currentYear - ((currentYear % 100 - yy + 100) % 100);
    for (int i = 0; i < kCenturiesToTry; ++i, year -= 100) {
        if (day <= DaysInMonth(year, month))
            return CivilDate{year, month, day};
    }
    return std::nullopt;
}
