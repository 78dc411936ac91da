/*
 * Tests two things. One turns a six-digit day key, held as an int, into the date nearest a given
 * year. The other is SameDayOfYears, which gathers from a diary folder the day files of every year
 * that share the selected month and day. The fixture writes files into a temporary directory and
 * reduces each result to a date and its bytes, newest first. Later cases cover leap days, the
 * century chosen from today's year, an optional ListedDayFiles that limits which names are opened,
 * and entries that can't be read.
 */
#include "SameDayOfYears.h"
#include "DayKeyNearToday.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

namespace {

struct NearCase {
    const char* name;
    // Held as an int, so leading zeros are lost: 229 stands for 000229.
    int key;
    int todayYear;
    CivilDate date; // year 0: no date
};

class DateOfDayKeyNearTodayTest : public testing::TestWithParam<NearCase> {};

TEST_P(DateOfDayKeyNearTodayTest, TheYearNearestToToday) {
    const NearCase& c = GetParam();
    const auto date = DateOfDayKeyNearToday(c.key, c.todayYear);
    if (c.date.year == 0) {
        EXPECT_FALSE(date);
    } else {
        ASSERT_TRUE(date);
        EXPECT_EQ(*date, c.date);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DateOfDayKeyNearTodayTest,
    testing::Values(NearCase{"ThisYear", 261213, 2026, {2026, 12, 13}},
                    NearCase{"NextYearIsNearer", 270105, 2026, {2027, 1, 5}},
                    NearCase{"FortyNineAheadStillThisCentury", 750101, 2026, {2075, 1, 1}},
                    NearCase{"FiftyOneBackIsLastCentury", 770101, 2026, {1977, 1, 1}},
                    NearCase{"AcrossTheCenturyTurn", 990315, 2003, {1999, 3, 15}},
                    NearCase{"LeapDayOfTwoThousand", 229, 2026, {2000, 2, 29}},
                    NearCase{"LeapDayOfANeverLeapYearKey", 250229, 2026, {0, 0, 0}},
                    NearCase{"NoThirteenthMonth", 261301, 2026, {0, 0, 0}},
                    NearCase{"ThirtyFirstOfApril", 260431, 2026, {0, 0, 0}}),
    [](const testing::TestParamInfo<NearCase>& info) { return std::string(info.param.name); });

class SameDayOfYearsTest : public testing::Test {
protected:
    void Write(const std::string& name, const std::string& bytes) { WriteBytes(m_dir.File(name), bytes); }
    // Reduces each YearOfDay to its date and bytes, with today's year 2026 unless given.
    std::vector<std::pair<CivilDate, std::string>> Found(CivilDate selected, int todayYear = 2026) {
        std::vector<std::pair<CivilDate, std::string>> found;
        for (const YearOfDay& entry : SameDayOfYears(m_dir.Path(), selected, todayYear)) {
            found.emplace_back(entry.date, entry.bytes);
        }
        return found;
    }
    TemporaryDirectory m_dir;
};

TEST_F(SameDayOfYearsTest, EveryYearOfThatMonthAndDayNewestFirstAndNothingElse) {
    Write("251213.txt", "a");
    Write("161213.txt", "b\r\nc");
    Write("801213.txt", "d"); // 1980, nearer than 2080
    // The selected day's own 2026 file, which is empty, is not in the result.
    Write("261213.txt", "");  // nothing written
    Write("251212.txt", "x"); // another day
    // A .bak name for the same day is ignored.
    Write("251213.txt.bak", "y");
    const std::vector<std::pair<CivilDate, std::string>> expected = {
        {{2025, 12, 13}, "a"}, {{2016, 12, 13}, "b\r\nc"}, {{1980, 12, 13}, "d"}};
    EXPECT_EQ(Found({2026, 12, 13}), expected);
}

TEST_F(SameDayOfYearsTest, ALargeFileComesBackWhole) {
    std::string large;
    // Builds over 300000 bytes of numbered CRLF lines.
    for (int i = 0; large.size() < 300000; ++i) {
        large += std::to_string(i) + "\r\n";
    }
    Write("200707.txt", large);
    ASSERT_EQ(Found({2026, 7, 7}).size(), 1u);
    EXPECT_EQ(Found({2026, 7, 7})[0].second, large);
}

TEST_F(SameDayOfYearsTest, YearsWithoutAFileGiveNothing) {
    EXPECT_TRUE(Found({2026, 7, 7}).empty());
}

TEST_F(SameDayOfYearsTest, LeapDayOnItsOwnDateAndBesideTheTwentyEighthOfOtherYears) {
    Write("240229.txt", "leap 2024");
    Write("240228.txt", "28th 2024");
    Write("250228.txt", "28th 2025");
    Write("000229.txt", "leap 2000");
    const std::vector<std::pair<CivilDate, std::string>> onLeapDay = {{{2024, 2, 29}, "leap 2024"},
                                                                      {{2000, 2, 29}, "leap 2000"}};
    // Selecting Feb 29 gives only leap days, newest first.
    EXPECT_EQ(Found({2028, 2, 29}), onLeapDay);
    const std::vector<std::pair<CivilDate, std::string>> onTwentyEighthOfACommonYear = {
        {{2025, 2, 28}, "28th 2025"},
        {{2024, 2, 29}, "leap 2024"},
        {{2024, 2, 28}, "28th 2024"},
        {{2000, 2, 29}, "leap 2000"}};
    // In a common year the 28th also takes each Feb 29 file. The result is ordered by date, so
    // 2024-02-29 comes before 2024-02-28.
    EXPECT_EQ(Found({2026, 2, 28}), onTwentyEighthOfACommonYear);
    // In a leap year the 29th is a day of its own, so the 28th stands alone.
    const std::vector<std::pair<CivilDate, std::string>> onTwentyEighthOfALeapYear = {
        {{2025, 2, 28}, "28th 2025"}, {{2024, 2, 28}, "28th 2024"}};
    EXPECT_EQ(Found({2028, 2, 28}), onTwentyEighthOfALeapYear);
}

TEST_F(SameDayOfYearsTest, TheCenturyFollowsToday) {
    Write("700101.txt", "x");
    // 70 near 2026 is 2070, 44 ahead against 56 back. Near 2010 it is 1970, 40 back against 60
    // ahead.
    EXPECT_EQ(Found({2026, 1, 1}, 2026).at(0).first, (CivilDate{2070, 1, 1}));
    EXPECT_EQ(Found({2026, 1, 1}, 2010).at(0).first, (CivilDate{1970, 1, 1}));
}

TEST_F(SameDayOfYearsTest, WithAListingOnlyListedNamesAreOpenedUntilUpdated) {
    Write("251213.txt", "a");
    ListedDayFiles listed = ListedDayFiles::List(m_dir.Path());
    Write("241213.txt", "b");
    // The listing was taken before 241213.txt was written, so only one file is opened.
    EXPECT_EQ(SameDayOfYears(m_dir.Path(), {2026, 12, 13}, 2026, &listed).size(), 1u);
    EXPECT_TRUE(listed.Update("241213.txt", true));
    // Update accepts a day-file name and rejects one that isn't, such as a .tmp name.
    EXPECT_FALSE(listed.Update("241213.txt.tmp", true));
    EXPECT_EQ(SameDayOfYears(m_dir.Path(), {2026, 12, 13}, 2026, &listed).size(), 2u);
    std::remove(m_dir.File("251213.txt").c_str());
    // Reporting the removal drops the key from the listing, so the count falls back to one.
    EXPECT_TRUE(listed.Update("251213.txt", false));
    EXPECT_FALSE(listed.Has(251213));
    EXPECT_EQ(SameDayOfYears(m_dir.Path(), {2026, 12, 13}, 2026, &listed).size(), 1u);
}

TEST_F(SameDayOfYearsTest, AnUnreadableFileIsListedAsSuch) {
    // A directory under a day-file name is still returned, with its date and marked unreadable.
    ASSERT_EQ(::mkdir(m_dir.File("200505.txt").c_str(), 0700), 0);
    const std::vector<YearOfDay> found = SameDayOfYears(m_dir.Path(), {2026, 5, 5}, 2026);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].readable);
    EXPECT_EQ(found[0].date, (CivilDate{2020, 5, 5}));
}

} // namespace
