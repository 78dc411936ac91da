#include "SameDayCommand.h"

#include "DayRange.h"
#include "DiaryExport.h"
#include "SameDayOfYears.h"

std::optional<MonthDay> ParseMonthDay(const std::string& text) {
    if (text.size() != 5 || text[2] != '-') {
        return std::nullopt;
    }
    for (const std::size_t i : {0u, 1u, 3u, 4u}) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
    }
    const MonthDay date{(text[0] - '0') * 10 + text[1] - '0', (text[3] - '0') * 10 + text[4] - '0'};
    // A leap year has every month and day that any year has.
    if (!IsValidDate({2000, date.month, date.day})) {
        return std::nullopt;
    }
    return date;
}

bool WriteSameDay(const std::string& diary, MonthDay monthDay, int todayYear, std::ostream& out,
                  std::string& error) {
    // The day asked for is the date itself, never the 28th standing in for a missing 29th.
    const std::vector<YearOfDay> years =
        SameDayOfYears(diary, {2000, monthDay.month, monthDay.day}, todayYear);
    std::vector<RangeDay> days;
    for (const YearOfDay& year : years) {
        if (!year.readable) {
            char name[16];
            std::snprintf(name, sizeof name, "%06d.txt", year.keyNumber);
            error = name;
            return false;
        }
        days.push_back({year.date, year.keyNumber, year.bytes});
    }
    out << DiaryExport::Text(days);
    return static_cast<bool>(out.flush());
}
