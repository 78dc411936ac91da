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
    if (dayKey.size() != 6) {
        return false;
    }
    for (const char c : dayKey) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const int yy = std::stoi(dayKey.substr(0, 2));
    const int mm = std::stoi(dayKey.substr(2, 2));
    const int dd = std::stoi(dayKey.substr(4, 2));
    if (mm < 1 || mm > 12 || dd < 1) {
        return false;
    }
    // The candidates nearest first: the same century, then one either side, then two.
    const int base = nearYear - ((nearYear % 100) + 100) % 100 + yy;
    int best = 0;
    bool found = false;
    for (const int candidate :
         {base, base - 100, base + 100, base - 200, base + 200, base - 300, base + 300}) {
        if (candidate < 1 || dd > DaysInMonth(candidate, mm)) {
            continue;
        }
        const auto distance = [nearYear](int y) { return y > nearYear ? y - nearYear : nearYear - y; };
        if (!found || distance(candidate) < distance(best)) {
            best = candidate;
            found = true;
        }
    }
    if (found) {
        year = best;
        month = mm;
        day = dd;
    }
    return found;
}
