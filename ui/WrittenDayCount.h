#pragma once
// How many days of a range have something written, as the range's output will hold them, from
// one listing of the folder instead of reading every day: "14日分" while the range is chosen.
#include "DayRange.h"

#include <QDate>

#include <optional>
#include <string>

int CountWrittenDays(const std::string& directory, QDate first, QDate last,
                     const std::optional<EditedRangeDay>& edited);
