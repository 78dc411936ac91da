// The 十年日記 page as a PDF reader sees it (poppler's tools): a page per date of the year in
// order, a block per year of the range's last ten, and no line lost or shown twice when a date
// runs over its page.
#include "TenYearLayout.h"
#include "DesktopSession.h"
#include "DiaryExport.h"
#include "GuiTestEnvironment.h"
#include "TempDir.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Registers the shared off-screen Gui application before any test runs, since writing a PDF here
// needs one.
const auto* const kGui = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

// Packs the date as two-digit year, month and day in decimal, the key the sample days carry: 3
// March 2026 gives 26 * 10000 + 3 * 100 + 3 = 260303.
int KeyOf(CivilDate date) {
    return date.year % 100 * 10000 + date.month * 100 + date.day;
}

// Counts matches that do not overlap, because each search resumes past the end of the last match:
// "aa" occurs once in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

// The span ends at the last date's year and reaches back at most ten years: 1997 to 2026 gives
// 2017 to 2026, while shorter ranges start at their first date's year.
TEST(TenYearYearsTest, TheRangesLastTenAtMost) {
    const struct {
        const char* name;
        CivilDate first, last;
        int firstYear, lastYear;
    } cases[] = {
        {"thirty years", {1997, 1, 1}, {2026, 12, 31}, 2017, 2026},
        {"three years", {2024, 5, 1}, {2026, 2, 1}, 2024, 2026},
        {"one month", {2026, 12, 1}, {2026, 12, 31}, 2026, 2026},
    };
    for (const auto& c : cases) {
        const DiaryLayout::YearSpan years = TenYearLayout::YearsOf(c.first, c.last);
        EXPECT_EQ(years.first, c.firstYear) << c.name;
        EXPECT_EQ(years.last, c.lastYear) << c.name;
    }
}

class TenYearPdfTest : public ::testing::Test {
protected:
    // Day-per-page is off and only the ten-year span is set. Each call rewrites the same ten.pdf,
    // so a later export replaces the file an earlier one made.
    std::string Export(const std::vector<RangeDay>& days, DiaryLayout::YearSpan years,
                       DiaryLayout::Paper paper = DiaryLayout::Paper::JisB5) {
        DiaryLayout::Options options(paper, false);
        options.tenYears = years;
        const std::string path = dir.file("ten.pdf");
        EXPECT_EQ(DiaryExport::Write(path, DiaryExport::Format::Pdf, days, options),
                  DiaryExport::Result::Written);
        return path;
    }
    // The same first and last page make pdftotext print just that page, counted from 1.
    std::string Page(const std::string& path, int page) {
        return Capture("pdftotext -enc UTF-8 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                       " '" + path + "' -");
    }
    // std::stoi skips the spaces after "Pages:". Without that line the result is -1, so the
    // caller's assertion fails on a count rather than on a parse.
    int Pages(const std::string& path) {
        const std::string info = Capture("pdfinfo '" + path + "'");
        const std::size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
    }
    TempDir dir;
};

TEST_F(TenYearPdfTest, APagePerDateInOrderWithEveryYearsBlockOldestFirst) {
    // A leap day inside the span, the span's very last day, and a day from 2016 that falls before
    // it.
    const std::vector<RangeDay> days = {
        {{2020, 2, 29}, 200229, TextCodec::Encode(u"閏日")},
        {{2026, 12, 31}, 261231, TextCodec::Encode(u"大晦日")},
        {{2016, 1, 1}, 160101, "before the ten years"},
    };
    const std::string path = Export(days, {2017, 2026});
    // A page for every date of a leap year, 29 February included.
    ASSERT_EQ(Pages(path), 366);
    const std::string first = Page(path, 1);
    EXPECT_NE(first.find("1月1日"), std::string::npos) << first;
    EXPECT_LT(first.find("2017年"), first.find("2026年")) << first;
    for (int year = 2017; year <= 2026; ++year) {
        // Every year of the span gets its block and label once on the page, even years with no
        // entry for that date.
        EXPECT_EQ(Count(first, std::to_string(year) + "年"), 1u) << year << "\n" << first;
    }
    EXPECT_EQ(first.find("before"), std::string::npos);
    EXPECT_NE(first.find("1 / 366"), std::string::npos) << first;
    // 31 days of January, then February's 29th on page 60, with the year that had it.
    const std::string leap = Page(path, 60);
    EXPECT_NE(leap.find("2月29日"), std::string::npos) << leap;
    EXPECT_NE(leap.find("閏日"), std::string::npos) << leap;
    const std::string last = Page(path, 366);
    EXPECT_NE(last.find("12月31日"), std::string::npos) << last;
    EXPECT_NE(last.find("大晦日"), std::string::npos) << last;
}

TEST_F(TenYearPdfTest, ADateThatRunsOverGoesOnUnderItsHeadingWithNoLineLostOrTwice) {
    // Two long years on 3 March and short ones around them; every line is numbered.
    std::vector<RangeDay> days;
    std::vector<std::string> lines;
    for (int year = 2017; year <= 2026; ++year) {
        const CivilDate date{year, 3, 3};
        // Only 2019 and 2024 are long, 180 lines in all, so 3 March alone runs over its page.
        const int count = year == 2019 || year == 2024 ? 90 : 3;
        std::string bytes;
        for (int i = 0; i < count; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "L%04d-%02d", year, i);
            lines.push_back(line);
            // No line break after the last line, so no empty line trails the day.
            bytes += line + std::string(i + 1 < count ? "\r\n" : "");
        }
        days.push_back({date, KeyOf(date), bytes});
    }
    // A5 holds fewer lines than JIS B5, so the long date surely breaks.
    const std::string path = Export(days, {2017, 2026}, DiaryLayout::Paper::A5);
    EXPECT_NE(Capture("pdfinfo '" + path + "'").find("420 x 595 pts (A5)"), std::string::npos);
    const int pages = Pages(path);
    ASSERT_GT(pages, 366);
    // 3 March is the 63rd date; its pages follow one another, each under its heading.
    std::string all;
    int marchThirdPages = 0;
    // All pages beyond 366 belong to 3 March. With 368 pages, pages 63 to 65 carry its heading and
    // page 66 starts 3 March.
    for (int page = 63; page <= 63 + (pages - 366); ++page) {
        const std::string text = Page(path, page);
        EXPECT_NE(text.find("3月3日"), std::string::npos) << page << "\n" << text;
        marchThirdPages += text.find("3月3日") != std::string::npos;
        all += text;
    }
    EXPECT_EQ(marchThirdPages, pages - 366 + 1);
    EXPECT_NE(Page(path, 64 + (pages - 366)).find("3月4日"), std::string::npos);
    // The labels have fixed widths and each is unique, so a count of one means the line was
    // neither dropped nor repeated at a break.
    for (const std::string& line : lines) {
        EXPECT_EQ(Count(all, line), 1u) << line;
    }
}

} // namespace
