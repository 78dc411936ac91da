// Which days have a day file, from one listing, and the year a two-digit key stands for.
#include "WrittenDays.h"
#include "DayKeyDate.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(WrittenDays, NonEmptyDayFilesMarkTheirDaysDirectoriesAndOtherNamesNone) {
    TemporaryDirectory dir;
    // The key "110905" is read as 11-09-05 and resolved against the year passed to List below.
    WriteBytes(dir.File("110905.txt"), "x");
    WriteBytes(dir.File("110906.txt"), ""); // nothing written on that day
    // A single zero byte still counts as a written day; only a zero-length file does not.
    WriteBytes(dir.File("110910.txt"), std::string(1, '\0'));
    ASSERT_EQ(::symlink("110906.txt", dir.File("110911.txt").c_str()), 0); // to the empty file
    // A directory with a day file's name must not mark its day.
    ASSERT_EQ(::mkdir(dir.File("110907.txt").c_str(), 0755), 0);
    WriteBytes(dir.File("110908.TXT"), "x");
    WriteBytes(dir.File("1109090.txt"), "x");
    WriteBytes(dir.File("notes.txt"), "x");
    // Month 13 is no date, so listing has to skip this name and still mark the valid ones.
    WriteBytes(dir.File("111340.txt"), "x");
    const WrittenDays days = WrittenDays::List(dir.Path(), 2011);
    EXPECT_TRUE(days.Has(2011, 9, 5));
    EXPECT_FALSE(days.Has(2011, 9, 6));
    EXPECT_TRUE(days.Has(2011, 9, 10)); // one byte, even a zero one, is something written
    EXPECT_FALSE(days.Has(2011, 9, 11));
    EXPECT_FALSE(days.Has(2011, 9, 7)); // a directory is no day file, whatever its name
    EXPECT_FALSE(days.Has(2011, 9, 8));
    EXPECT_FALSE(days.Has(2011, 9, 9));
    EXPECT_FALSE(days.Has(2011, 9, 4));
}

TEST(WrittenDays, AKeyMarksItsDayInTheYearNearestTodayOnly) {
    TemporaryDirectory dir;
    WriteBytes(dir.File("991231.txt"), "x");
    WriteBytes(dir.File("270105.txt"), "x"); // written ahead, for next January
    // Each key's two-digit year takes the century nearest 2026: 99 gives 1999, not 2099, and 27
    // gives 2027, not 1927.
    const WrittenDays days = WrittenDays::List(dir.Path(), 2026);
    EXPECT_TRUE(days.Has(1999, 12, 31));
    EXPECT_FALSE(days.Has(2099, 12, 31));
    EXPECT_FALSE(days.Has(1899, 12, 31));
    EXPECT_FALSE(days.Has(2000, 12, 31));
    EXPECT_TRUE(days.Has(2027, 1, 5));
    EXPECT_FALSE(days.Has(1927, 1, 5));
}

TEST(WrittenDays, AMissingDirectoryHasNoDays) {
    // A directory that cannot be listed gives an empty set rather than an error.
    const WrittenDays days = WrittenDays::List("/nonexistent/hiyomicho", 2011);
    EXPECT_FALSE(days.Has(2011, 9, 5));
}

struct YearCase {
    const char* name;
    int key;
    int currentYear;
    // Empty when the key names no real date in any chosen year.
    std::optional<CivilDate> date;
};
void PrintTo(const YearCase& row, std::ostream* out) {
    *out << row.name;
}

// With 2026, year 76 is 50 years either way and the expected date is 1976, so a tie goes back,
// while 75 gives 2075 (49 ahead, 51 back). A key is a number, so 101 stands for "000101". For key
// 229 with 2150, 2100 and 2200 are nearer but have no February 29, and the expected date is in
// 2000. No year ending in 23 is a leap year, so 230229 gives nothing.
const YearCase kYears[] = {
    {"ThisYear", 261225, 2026, CivilDate{2026, 12, 25}},
    {"LastCentury", 991231, 2026, CivilDate{1999, 12, 31}},
    {"YearsAgo", 110905, 2026, CivilDate{2011, 9, 5}},
    {"NextJanuaryIsNextYears", 270105, 2026, CivilDate{2027, 1, 5}},
    {"HalfACenturyAheadIsNotNearer", 760105, 2026, CivilDate{1976, 1, 5}},
    {"FortyNineYearsAheadIsNearer", 750105, 2026, CivilDate{2075, 1, 5}},
    {"TurnOfTheCentury", 101, 2000, CivilDate{2000, 1, 1}},
    {"LeapDayInALeapYear", 240229, 2026, CivilDate{2024, 2, 29}},
    {"LeapDayOfACenturyThatWasNoLeapYear", 229, 2150, CivilDate{2000, 2, 29}},
    {"LeapDayThatNeverExists", 230229, 2026, std::nullopt},
    {"MonthThirteen", 111305, 2026, std::nullopt},
    {"DayZero", 110900, 2026, std::nullopt},
    {"ThirtyFirstOfApril", 110431, 2026, std::nullopt},
};

class YearOfKey : public ::testing::TestWithParam<YearCase> {};

TEST_P(YearOfKey, Date) {
    EXPECT_EQ(DateOfDayKey(GetParam().key, GetParam().currentYear), GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(DayKeys, YearOfKey, ::testing::ValuesIn(kYears),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DayKeyNumber, OnlySixDigitsAndLowerCaseTxt) {
    // Leading zeros vanish in the number: "000101.txt" gives 101.
    EXPECT_EQ(DayKeyNumberOfFileName("110905.txt"), 110905);
    EXPECT_EQ(DayKeyNumberOfFileName("000101.txt"), 101);
    EXPECT_EQ(DayKeyNumberOfFileName("110905.TXT"), std::nullopt);
    EXPECT_EQ(DayKeyNumberOfFileName("11090a.txt"), std::nullopt);
    // Exactly six digits then lowercase ".txt"; more digits, a letter, another case or another
    // suffix give nothing.
    EXPECT_EQ(DayKeyNumberOfFileName("1109050.txt"), std::nullopt);
    EXPECT_EQ(DayKeyNumberOfFileName(".110905.tmpabcdef"), std::nullopt);
}

} // namespace
