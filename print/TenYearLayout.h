#pragma once
// The 十年日記 page: one page per date of the year, 1月1日 to 12月31日 with 2月29日, in order; on
// each page one block per year (oldest at the top, as on paper), with the year, that date's
// weekday in it, and the text of that day; an empty block where the year has nothing. A block
// grows with its text, and a date that does not fit its page goes on to the next under the same
// heading: nothing is cut.
#include "DiaryLayout.h"

#include <memory>
#include <span>

class QTextDocument;

namespace TenYearLayout {

// The years of the pages for the range `first` to `last`: its last ten at most.
DiaryLayout::YearSpan YearsOf(CivilDate first, CivilDate last);

// The days (any order) laid out for `years`; days of other years are left out. Only the dates of
// `firstMonth` to `lastMonth` when given (a part of the pages; progress still counts the year's
// 366 dates). Null when stopped.
std::unique_ptr<QTextDocument> LayOut(std::span<const RangeDay> days, DiaryLayout::YearSpan years,
                                      const DiaryLayout::Progress& progress = {}, int firstMonth = 1,
                                      int lastMonth = 12);

// "1月1日": the heading of a date's page.
QString DateHeading(int month, int day);

} // namespace TenYearLayout
