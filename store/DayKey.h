#pragma once
#include <string>

// yymmdd: the last two digits of the year, zero-padded month and day. The century is not part of
// the key, so days a hundred years apart share one day file.
std::string DayKeyFromDate(int year, int month, int day);

// The day file's name for a key: key + ".txt".
std::string DayFileName(const std::string& dayKey);

// The day a key names, in the century that puts it nearest to `nearYear` among those where the day
// exists; false for a key that is not six digits naming a day of any year.
bool NearestDateOfDayKey(const std::string& dayKey, int nearYear, int& year, int& month, int& day);
