#pragma once
#include <string>

// yymmdd: the last two digits of the year, zero-padded month and day. The century is not part of
// the key, so days a hundred years apart share one day file.
std::string DayKeyFromDate(int year, int month, int day);

// The day file's name for a key: key + ".txt".
std::string DayFileName(const std::string& dayKey);
