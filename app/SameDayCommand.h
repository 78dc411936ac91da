#pragma once
// `hiyomicho --on MM-DD`: the same month and day of every year of the diary, newest first, as
// UTF-8 text on standard output (a heading line per year, then that day's text), with no window
// and no display.
#include <optional>
#include <ostream>
#include <string>

struct MonthDay {
    int month = 0;
    int day = 0;
};

// "MM-DD" naming a day that some year has (02-29 included); none otherwise.
std::optional<MonthDay> ParseMonthDay(const std::string& text);

// Writes the days to `out`; an unreadable day file fills `error` (its name) and gives false.
bool WriteSameDay(const std::string& diary, MonthDay monthDay, int todayYear, std::ostream& out,
                  std::string& error);
