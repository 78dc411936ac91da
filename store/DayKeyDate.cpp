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

std::optional<CivilDate> DateOfDayKey(int keyNumber, int todayYear) {
    const int yy = keyNumber / 10000;
    const int month = keyNumber / 100 % 100;
    const int day = keyNumber % 100;
    if (keyNumber < 0 || yy > 99 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // The candidates in order of distance from today's year, the earlier first on a tie: a diary
    // looks back more often than ahead.
    const int same = todayYear - ((todayYear % 100) + 100) % 100 + yy;
    std::optional<CivilDate> best;
    int bestDistance = 0;
    for (int step = -kCenturiesToTry; step <= kCenturiesToTry; ++step) {
        const int year = same + step * 100;
        if (year < 1 || year > 9999 || day > DaysInMonth(year, month))
            continue;
        const int distance = year > todayYear ? year - todayYear : todayYear - year;
        if (!best || distance < bestDistance) {
            best = CivilDate{year, month, day};
            bestDistance = distance;
        }
    }
    return best;
}
