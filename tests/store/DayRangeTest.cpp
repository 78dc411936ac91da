// The days of a range of dates: which day files count, in which order and century, with which
// bytes, and the edited day's text in place of its file's.
#include "DayRange.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Expected is one day that DaysInRange must return, with its date and the bytes it must carry.
struct Expected {
    CivilDate date;
    std::string bytes;
};

// In RangeCase, first and last are both included; edited is the text box's day, given by key
// number and text; days is the full expected list in order.
struct RangeCase {
    const char* name;
    CivilDate first;
    CivilDate last;
    RangeOrder order;
    std::optional<EditedRangeDay> edited;
    std::vector<Expected> days;
};

// One folder for every case: days in 2011 and 2012, a leap day, bytes that do not decode, and
// entries that only look like day files.
class DayRangeTest : public ::testing::TestWithParam<RangeCase> {
protected:
    // The folder is built once for the whole suite and shared by every case, which only read it.
    // The last three entries have names that must not be taken for day files: an added suffix, a
    // five-digit key and an unsaved copy.
    static void SetUpTestSuite() {
        dir = new TemporaryDirectory;
        WriteBytes(dir->File("110905.txt"), Bytes("\x89\x4a\r\n\x82\xa0")); // 雨(CR LF)あ
        WriteBytes(dir->File("110906.txt"), Bytes("a\0b\x81"));             // zero and a lone lead byte
        WriteBytes(dir->File("111231.txt"), "end");
        WriteBytes(dir->File("120101.txt"), "");
        WriteBytes(dir->File("120229.txt"), "leap");
        WriteBytes(dir->File("270105.txt"), "ahead"); // written ahead, for next January
        WriteBytes(dir->File("110907.txt.bak"), "not a day");
        WriteBytes(dir->File("11097.txt"), "not a day");
        WriteBytes(dir->File("110908.unsaved-1-abcdef"), "not a day");
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    // The pointer is static because SetUpTestSuite is static and runs before any fixture instance
    // exists.
    static TemporaryDirectory* dir;
};
TemporaryDirectory* DayRangeTest::dir = nullptr;

// kToday is a year, and each two-digit key is placed in the year nearest to it. For example,
// "270105" becomes 2027-01-05, since 2027 is 1 year away and 1927 is 99, and "110905" becomes
// 2011, 15 years away, rather than 2111.
constexpr int kToday = 2026;

TEST_P(DayRangeTest, DaysAndBytes) {
    const RangeCase& c = GetParam();
    const std::vector<RangeDay> days = DaysInRange(dir->Path(), c.first, c.last, kToday, c.order, c.edited);
    ASSERT_EQ(days.size(), c.days.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        EXPECT_EQ(days[i].date, c.days[i].date) << i;
        EXPECT_EQ(days[i].bytes, c.days[i].bytes) << i;
        // The key number follows from the date; for example, 2012-02-29 gives 12*10000+2*100+29 =
        // 120229.
        EXPECT_EQ(days[i].keyNumber,
                  days[i].date.year % 100 * 10000 + days[i].date.month * 100 + days[i].date.day);
    }
}

// kRain and kKept are the exact bytes of 110905.txt and 110906.txt.
const std::string kRain = Bytes("\x89\x4a\r\n\x82\xa0");
const std::string kKept = Bytes("a\0b\x81");

// NoDateThatDoesNotExist starts on 2011-02-30 and gets nothing, although later days in the range
// exist. EachFileOnceInItsNearestYear spans two centuries and still lists each file once. An
// edited empty day without a file is left out, while an edited day whose file exists is listed
// even when emptied.
INSTANTIATE_TEST_SUITE_P(
    Ranges, DayRangeTest,
    ::testing::Values(
        RangeCase{"WholeYearsOldestFirst",
                  {2011, 1, 1},
                  {2012, 12, 31},
                  RangeOrder::OldestFirst,
                  std::nullopt,
                  {{{2011, 9, 5}, kRain},
                   {{2011, 9, 6}, kKept},
                   {{2011, 12, 31}, "end"},
                   {{2012, 1, 1}, ""},
                   {{2012, 2, 29}, "leap"}}},
        RangeCase{"NewestFirst",
                  {2011, 9, 6},
                  {2012, 1, 1},
                  RangeOrder::NewestFirst,
                  std::nullopt,
                  {{{2012, 1, 1}, ""}, {{2011, 12, 31}, "end"}, {{2011, 9, 6}, kKept}}},
        RangeCase{"BothEndsIncluded",
                  {2011, 9, 5},
                  {2011, 9, 5},
                  RangeOrder::OldestFirst,
                  std::nullopt,
                  {{{2011, 9, 5}, kRain}}},
        RangeCase{
            "FromAfterToIsEmpty", {2011, 9, 6}, {2011, 9, 5}, RangeOrder::OldestFirst, std::nullopt, {}},
        RangeCase{"NoDateThatDoesNotExist",
                  {2011, 2, 30},
                  {2011, 12, 31},
                  RangeOrder::OldestFirst,
                  std::nullopt,
                  {}},
        // The key holds two digits of the year: it names its day in the year nearest today only.
        RangeCase{
            "NotInAnotherCentury", {1900, 1, 1}, {1999, 12, 31}, RangeOrder::OldestFirst, std::nullopt, {}},
        RangeCase{"EachFileOnceInItsNearestYear",
                  {1911, 9, 5},
                  {2111, 9, 5},
                  RangeOrder::OldestFirst,
                  std::nullopt,
                  {{{2011, 9, 5}, kRain},
                   {{2011, 9, 6}, kKept},
                   {{2011, 12, 31}, "end"},
                   {{2012, 1, 1}, ""},
                   {{2012, 2, 29}, "leap"},
                   {{2027, 1, 5}, "ahead"}}},
        RangeCase{"DayWrittenAheadIsNextJanuarys",
                  {2026, 12, 1},
                  {2027, 1, 31},
                  RangeOrder::OldestFirst,
                  std::nullopt,
                  {{{2027, 1, 5}, "ahead"}}},
        // The text box's text is what the person sees, saved or not.
        RangeCase{"EditedDayTextInsteadOfFile",
                  {2011, 9, 1},
                  {2011, 9, 30},
                  RangeOrder::OldestFirst,
                  EditedRangeDay{110906, "typed"},
                  {{{2011, 9, 5}, kRain}, {{2011, 9, 6}, "typed"}}},
        RangeCase{"EditedDayWithoutFile",
                  {2011, 9, 1},
                  {2011, 9, 30},
                  RangeOrder::OldestFirst,
                  EditedRangeDay{110910, "new"},
                  {{{2011, 9, 5}, kRain}, {{2011, 9, 6}, kKept}, {{2011, 9, 10}, "new"}}},
        RangeCase{"EditedEmptyDayWithoutFileLeftOut",
                  {2011, 9, 1},
                  {2011, 9, 30},
                  RangeOrder::OldestFirst,
                  EditedRangeDay{110910, ""},
                  {{{2011, 9, 5}, kRain}, {{2011, 9, 6}, kKept}}},
        RangeCase{"EditedDayEmptiedStillThere",
                  {2011, 9, 1},
                  {2011, 9, 30},
                  RangeOrder::OldestFirst,
                  EditedRangeDay{110905, ""},
                  {{{2011, 9, 5}, ""}, {{2011, 9, 6}, kKept}}},
        RangeCase{"EditedDayOutsideRange",
                  {2011, 12, 1},
                  {2011, 12, 31},
                  RangeOrder::OldestFirst,
                  EditedRangeDay{110910, "new"},
                  {{{2011, 12, 31}, "end"}}}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// A directory named like a day file is skipped rather than read as empty or ending the range. It
// is reported in skipped, with its reason, only when its date lies in the range asked for.
TEST(DayRangeFailureTest, DirectoryNamedLikeADayFileSkippedAndNamedInRangeOnly) {
    TemporaryDirectory dir;
    WriteBytes(dir.File("110905.txt"), "a");
    ASSERT_EQ(::mkdir(dir.File("110906.txt").c_str(), 0755), 0);
    std::vector<SkippedDayFile> skipped;
    const std::vector<RangeDay> days =
        DaysInRange(dir.Path(), {2011, 9, 1}, {2011, 9, 30}, kToday, RangeOrder::OldestFirst, std::nullopt, &skipped);
    ASSERT_EQ(days.size(), 1u); // not taken for an empty day, and not the end of the range either
    EXPECT_EQ(days[0].bytes, "a");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].name, "110906.txt");
    EXPECT_EQ(skipped[0].why, "フォルダーです");
    // skipped is cleared so that only the second call's reports are checked.
    skipped.clear();
    EXPECT_EQ(
        DaysInRange(dir.Path(), {2011, 9, 5}, {2011, 9, 5}, kToday, RangeOrder::OldestFirst, std::nullopt, &skipped)
            .size(),
        1u);
    EXPECT_TRUE(skipped.empty());
    // A missing folder gives an empty list.
    EXPECT_TRUE(DaysInRange(dir.Path() + "/missing", {2011, 1, 1}, {2011, 12, 31}, kToday).empty());
}

// WrittenSpan is empty for an empty folder and for one without day files. With kToday 2026,
// "991231" is 1999 and "270105" is 2027, so the span runs from 1999-12-31 to 2027-01-05, not by
// the keys' numeric order.
TEST(WrittenSpanTest, OldestToNewestByTheNearestYear) {
    TemporaryDirectory dir;
    EXPECT_FALSE(WrittenSpan(dir.Path(), kToday).has_value());
    WriteBytes(dir.File("notes.txt"), "x");
    EXPECT_FALSE(WrittenSpan(dir.Path(), kToday).has_value());
    WriteBytes(dir.File("991231.txt"), "x");
    WriteBytes(dir.File("270105.txt"), "x");
    WriteBytes(dir.File("110905.txt"), "x");
    const std::optional<DateSpan> span = WrittenSpan(dir.Path(), kToday);
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(span->first, (CivilDate{1999, 12, 31}));
    EXPECT_EQ(span->last, (CivilDate{2027, 1, 5}));
}

// 1900 is no leap year, being a century not divisible by 400, and year 0 is rejected. NextDay must
// cross a year end, a leap day and the end of February in a common year.
TEST(DayRangeDatesTest, ValidAndNext) {
    EXPECT_TRUE(IsValidDate({2012, 2, 29}));
    EXPECT_FALSE(IsValidDate({2011, 2, 29}));
    EXPECT_FALSE(IsValidDate({1900, 2, 29}));
    EXPECT_FALSE(IsValidDate({2011, 13, 1}));
    EXPECT_FALSE(IsValidDate({2011, 4, 31}));
    EXPECT_FALSE(IsValidDate({0, 1, 1}));
    EXPECT_EQ(NextDay({2011, 12, 31}), (CivilDate{2012, 1, 1}));
    EXPECT_EQ(NextDay({2012, 2, 28}), (CivilDate{2012, 2, 29}));
    EXPECT_EQ(NextDay({2011, 2, 28}), (CivilDate{2011, 3, 1}));
}

} // namespace
