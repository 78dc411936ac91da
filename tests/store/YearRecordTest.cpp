/*
 * Tests YearRecord, which builds one calendar year's picture from the day files in a directory:
 * each day's size and shade, the number of days written, the total bytes, and the longest and
 * current runs of consecutive written days. A run may reach into the neighbouring years. Each test
 * reads the record with a given year and a given today. The fixture owns a scratch directory:
 * Write creates a file of a chosen size filled with 'x', and WriteDays fills a range of dates
 * through NextDay.
 */
#include "YearRecord.h"
#include "DayRange.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class YearRecordTest : public testing::Test {
protected:
    void Write(const std::string& name, std::size_t bytes) {
        WriteBytes(m_dir.File(name), std::string(bytes, 'x'));
    }
    // Every day from `first` to `last` with `bytes` bytes.
    void WriteDays(CivilDate first, CivilDate last, std::size_t bytes = 10) {
        // !(last < d) includes `last` and needs only operator<; NextDay carries the walk across
        // month and year ends.
        for (CivilDate d = first; !(last < d); d = NextDay(d)) {
            char name[16];
            // year % 100 gives the key's two digits; 16 bytes hold the six digits, ".txt" and the
            // terminator.
            std::snprintf(name, sizeof name, "%02d%02d%02d.txt", d.year % 100, d.month, d.day);
            Write(name, bytes);
        }
    }
    TemporaryDirectory m_dir;
};

TEST_F(YearRecordTest, SizesShadesAndTotalsOfTheYearOnly) {
    Write("260101.txt", 5);
    Write("260102.txt", 300);
    Write("260103.txt", 2000);
    Write("260104.txt", 0); // an empty file is no written day
    Write("250101.txt", 50);
    // Sizes 5, 300 and 2000 give shades Little, More and Much. The total 2305 = 5 + 300 + 2000
    // leaves out the empty file and the 2025 file. No written days lead up to today, so the
    // current run is 0.
    const YearRecord year = YearRecord::Read(m_dir.Path(), 2026, {2026, 12, 13});
    EXPECT_EQ(year.SizeOf(1, 2), 300);
    EXPECT_EQ(year.ShadeOf(1, 1), YearRecord::Shade::Little);
    EXPECT_EQ(year.ShadeOf(1, 2), YearRecord::Shade::More);
    EXPECT_EQ(year.ShadeOf(1, 3), YearRecord::Shade::Much);
    EXPECT_EQ(year.ShadeOf(1, 4), YearRecord::Shade::None);
    EXPECT_EQ(year.ShadeOf(2, 30), YearRecord::Shade::None);
    EXPECT_EQ(year.DaysWritten(), 3);
    EXPECT_EQ(year.Bytes(), 2305);
    EXPECT_EQ(year.LongestRun(), 3);
    EXPECT_EQ(year.CurrentRun(), 0);
}

TEST_F(YearRecordTest, RunsGoOnAcrossTheYearsEnds) {
    WriteDays({2025, 12, 28}, {2026, 1, 3}); // 7 days, 3 of them in 2026
    WriteDays({2026, 12, 30}, {2027, 1, 2}); // 4 days, 2 of them in 2026
    WriteDays({2026, 6, 1}, {2026, 6, 5});   // 5 days inside
    // The longest run of 7 is Dec 28 to Jan 3, even though only 3 of those days are in 2026. The
    // current run of 4 counts Dec 30 to Jan 2 with today on Jan 2.
    const YearRecord year = YearRecord::Read(m_dir.Path(), 2026, {2027, 1, 2});
    EXPECT_EQ(year.DaysWritten(), 3 + 2 + 5);
    EXPECT_EQ(year.LongestRun(), 7);
    EXPECT_EQ(year.CurrentRun(), 4);
}

TEST_F(YearRecordTest, TheCurrentRunWaitsForTodayUntilTheDayIsOver) {
    WriteDays({2026, 12, 10}, {2026, 12, 12});
    // Today on the 13th, still unwritten, leaves the run of the 10th to 12th at 3; today on the
    // 14th means the 13th was missed, so the run is 0.
    EXPECT_EQ(YearRecord::Read(m_dir.Path(), 2026, {2026, 12, 13}).CurrentRun(), 3);
    EXPECT_EQ(YearRecord::Read(m_dir.Path(), 2026, {2026, 12, 14}).CurrentRun(), 0);
}

TEST_F(YearRecordTest, AnEmptyDayBreaksARun) {
    WriteDays({2026, 3, 1}, {2026, 3, 10});
    Write("260305.txt", 0);
    // The empty 5th splits the 1st to 10th into runs of 4 and 5.
    EXPECT_EQ(YearRecord::Read(m_dir.Path(), 2026, {2026, 3, 10}).LongestRun(), 5);
}

TEST_F(YearRecordTest, UpdateLooksAtOneFileAgain) {
    WriteDays({2026, 3, 1}, {2026, 3, 3});
    // Update re-reads a single file by name and returns false for a name that is no day key.
    // Writing the 4th makes a run of 1st to 4th (4); removing the 2nd leaves runs of 1 and 2.
    YearRecord year = YearRecord::Read(m_dir.Path(), 2026, {2026, 3, 4});
    Write("260304.txt", 900);
    EXPECT_TRUE(year.Update("260304.txt"));
    EXPECT_EQ(year.ShadeOf(3, 4), YearRecord::Shade::Much);
    EXPECT_EQ(year.CurrentRun(), 4);
    std::remove(m_dir.File("260302.txt").c_str());
    EXPECT_TRUE(year.Update("260302.txt"));
    EXPECT_EQ(year.DaysWritten(), 3);
    EXPECT_EQ(year.LongestRun(), 2);
    EXPECT_FALSE(year.Update("notes.txt"));
}

TEST_F(YearRecordTest, LeapDayOnlyInALeapYear) {
    Write("240229.txt", 10);
    // 2024 is a leap year, so February 29 exists in its record; 2025's record finds nothing for
    // this key.
    EXPECT_EQ(YearRecord::Read(m_dir.Path(), 2024, {2026, 1, 1}).SizeOf(2, 29), 10);
    EXPECT_EQ(YearRecord::Read(m_dir.Path(), 2024, {2026, 1, 1}).DaysWritten(), 1);
    EXPECT_EQ(YearRecord::Read(m_dir.Path(), 2025, {2026, 1, 1}).DaysWritten(), 0);
}

} // namespace
