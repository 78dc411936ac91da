// A range laid out a part at a time gives the very pages of the range laid out whole: every word
// of the PDF on the same page at the same place, foot included, wherever a part's last page began
// (a heading, a day's first line, a line in the middle of a long day, a day on pages of its own).
#include "RangePages.h"
#include "DesktopSession.h"
#include "GuiTestEnvironment.h"
#include "TempDir.h"
#include "TenYearLayout.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

const auto* const kGui = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

int KeyOf(CivilDate date) {
    return date.year % 100 * 10000 + date.month * 100 + date.day;
}

// 300 days over two years: mostly a few lines, every seventh day empty, every 23rd long enough to
// fill pages (lines long enough to wrap), some with a byte that is no character.
std::vector<RangeDay> MixedDays() {
    const std::string line =
        "\x8d\xa1\x93\xfa\x82\xcd\x92\xa9\x82\xa9\x82\xe7\x89\x4a\x82\xbe\x82\xc1\x82\xbd\x81\x42";
    std::vector<RangeDay> days;
    CivilDate date{2025, 11, 1};
    for (int i = 0; i < 300; ++i, date = NextDay(date)) {
        std::string bytes;
        if (i % 7 != 3) {
            const int lines = i % 23 == 5 ? 120 : 1 + i % 5;
            for (int l = 0; l < lines; ++l) {
                for (int n = 0; n <= (l + i) % 6; ++n) {
                    bytes += line;
                }
                bytes += l % 4 == 2 ? "\n" : "\r\n";
            }
            if (i % 11 == 0) {
                bytes += "\x81"; // kept as a byte
            }
        }
        days.push_back({date, KeyOf(date), bytes});
    }
    return days;
}

DiaryLayout::PageArea AreaOf(DiaryLayout::Paper paper) {
    const QSizeF mm = DiaryLayout::PageSizeOf(paper).size(QPageSize::Millimeter);
    const QMarginsF margins = DiaryLayout::PageMarginsMillimetres();
    const QSizeF inside(mm.width() - margins.left() - margins.right(),
                        mm.height() - margins.top() - margins.bottom());
    return {inside / 25.4 * 96, 96, 96};
}

void SetUpWriter(QPdfWriter& writer, const DiaryLayout::Options& options) {
    writer.setPageSize(DiaryLayout::PageSizeOf(options.paper));
    writer.setPageMargins(DiaryLayout::PageMarginsMillimetres(), QPageLayout::Millimeter);
}

// The range laid out as one document, every page painted from it: what the export did before.
void WriteWhole(const std::string& path, const std::vector<RangeDay>& days,
                const DiaryLayout::Options& options) {
    QPdfWriter writer(QString::fromStdString(path));
    SetUpWriter(writer, options);
    QPainter painter(&writer);
    const DiaryLayout::PageArea area{QSizeF(writer.width(), writer.height()), qreal(writer.logicalDpiX()),
                                     qreal(writer.logicalDpiY())};
    const std::unique_ptr<QTextDocument> whole = DiaryLayout::LayOut(days, options);
    const int pages = DiaryLayout::PreparePages(*whole, area);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        DiaryLayout::PaintPage(*whole, painter, area, page, pages);
    }
}

void WriteParts(const std::string& path, RangePages& parts, const DiaryLayout::Options& options) {
    QPdfWriter writer(QString::fromStdString(path));
    SetUpWriter(writer, options);
    ASSERT_TRUE(parts.Print(writer));
}

struct Word {
    int page = 0;
    double x = 0;
    double y = 0;
    std::string text;
};

// Every word of the PDF with its page and place, as poppler reads them.
std::vector<Word> WordsOf(const std::string& path) {
    std::vector<Word> words;
    std::istringstream html(Capture("pdftotext -enc UTF-8 -bbox '" + path + "' -"));
    int page = 0;
    for (std::string line; std::getline(html, line);) {
        if (line.find("<page ") != std::string::npos) {
            ++page;
        }
        Word word;
        char text[512] = {};
        if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" %*[^>]>%511[^<]", &word.x, &word.y,
                        text) == 3) {
            word.page = page;
            word.text = text;
            words.push_back(word);
        }
    }
    return words;
}

// Every word on the same page in the same order at the same place, to a fifth of a point (rounding
// at the painter's scale): a line, a margin or a page too many or too few is more than that.
void ExpectSamePagesAsWhole(const std::vector<RangeDay>& days, const DiaryLayout::Options& options,
                            std::size_t partDays, std::size_t minParts) {
    TempDir dir;
    WriteWhole(dir.file("whole.pdf"), days, options);
    RangePages parts(days, options, partDays);
    WriteParts(dir.file("parts.pdf"), parts, options);
    EXPECT_GE(parts.partCount(), minParts);
    const std::vector<Word> whole = WordsOf(dir.file("whole.pdf"));
    const std::vector<Word> laid = WordsOf(dir.file("parts.pdf"));
    ASSERT_GT(whole.size(), days.size());
    for (std::size_t i = 0; i < std::min(whole.size(), laid.size()); ++i) {
        const Word& a = whole[i];
        const Word& b = laid[i];
        ASSERT_TRUE(a.page == b.page && a.text == b.text && std::abs(a.x - b.x) < 0.2 &&
                    std::abs(a.y - b.y) < 0.2)
            << "word " << i << ": " << a.text << " on page " << a.page << " at " << a.x << "," << a.y
            << " laid out whole, " << b.text << " on page " << b.page << " at " << b.x << "," << b.y
            << " in parts";
    }
    EXPECT_EQ(laid.size(), whole.size());
}

TEST(RangePagesTest, DaysOneAfterAnotherAsLaidOutWhole) {
    ExpectSamePagesAsWhole(MixedDays(), {DiaryLayout::Paper::A4, false}, 64, 4);
}

TEST(RangePagesTest, DayPerPageOnJisB5AsLaidOutWhole) {
    ExpectSamePagesAsWhole(MixedDays(), {DiaryLayout::Paper::JisB5, true}, 8, 5);
}

TEST(RangePagesTest, TenYearPagesAsLaidOutWhole) {
    DiaryLayout::Options options{DiaryLayout::Paper::JisB5, false};
    options.tenYears = DiaryLayout::YearSpan{2024, 2026};
    std::vector<RangeDay> days = MixedDays();
    days.resize(120); // November 2025 to February 2026
    ExpectSamePagesAsWhole(days, options, 64, 12);
}

// With one day a page, every page's heading stands at the same height, the 336th as the first: the
// layout adds the pages' height up, and a height that was no whole number of its pixels drifted a
// line upwards by the 200th page, into the margin, its last line drawn on two pages.
TEST(RangePagesTest, EveryDaysHeadingStandsAtThePagesTop) {
    TempDir dir;
    const std::vector<RangeDay> days = MixedDays();
    const DiaryLayout::Options options{DiaryLayout::Paper::JisB5, true};
    RangePages parts(days, options);
    WriteParts(dir.file("days.pdf"), parts, options);
    std::vector<double> tops; // of each heading, the first word of its page
    for (const Word& word : WordsOf(dir.file("days.pdf"))) {
        if (word.text.find("日(") != std::string::npos) {
            tops.push_back(word.y);
        }
    }
    ASSERT_EQ(tops.size(), days.size());
    for (std::size_t i = 1; i < tops.size(); ++i) {
        ASSERT_NEAR(tops[i], tops[0], 0.2) << "the heading of day " << i + 1;
    }
}

TEST(RangePagesTest, AnEmptyRangeIsOneEmptyPage) {
    RangePages pages({}, {});
    ASSERT_TRUE(pages.Count(AreaOf(DiaryLayout::Paper::A4)));
    EXPECT_EQ(pages.pageCount(), 1);
}

TEST(RangePagesTest, StoppedCountSaysSo) {
    const std::vector<RangeDay> days = MixedDays();
    RangePages pages(days, {});
    int calls = 0;
    EXPECT_FALSE(pages.Count(AreaOf(DiaryLayout::Paper::A4), [&](int, int) { return ++calls < 5; }));
}

} // namespace
