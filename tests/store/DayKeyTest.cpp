/*
 * Checks that DayKeyFromDate builds a six-character key of two-digit year, month and day, each
 * zero-padded, and that DayFileName appends ".txt". Only the year's last two digits are kept, so
 * 2099-12-31 and 1999-12-31 both give "991231".
 */
#include "DayKey.h"

#include <gtest/gtest.h>

namespace {

struct DayKeyCase {
    const char* name;
    int year, month, day;
    const char* key;
};

void PrintTo(const DayKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class DayKeyTest : public testing::TestWithParam<DayKeyCase> {};

TEST_P(DayKeyTest, KeyAndFileName) {
    const DayKeyCase& c = GetParam();
    EXPECT_EQ(DayKeyFromDate(c.year, c.month, c.day), c.key);
    EXPECT_EQ(DayFileName(DayKeyFromDate(c.year, c.month, c.day)), std::string(c.key) + ".txt");
}

INSTANTIATE_TEST_SUITE_P(Days, DayKeyTest,
                         testing::Values(DayKeyCase{"FiveSeptember2011", 2011, 9, 5, "110905"},
                                         DayKeyCase{"NineSeptember2011", 2011, 9, 9, "110909"},
                                         DayKeyCase{"Christmas2011", 2011, 12, 25, "111225"},
                                         DayKeyCase{"NewYear2000", 2000, 1, 1, "000101"},
                                         DayKeyCase{"LastDay1999", 1999, 12, 31, "991231"},
                                         DayKeyCase{"LastDay2099SharesTheKeyOf1999", 2099, 12, 31, "991231"},
                                         DayKeyCase{"TwoDigitMonthOneDigitDay", 2024, 10, 3, "241003"}),
                         [](const testing::TestParamInfo<DayKeyCase>& info) { return info.param.name; });

} // namespace
