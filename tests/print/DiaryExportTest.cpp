// The layout of a range of days and its files: headings, text, HTML escaping, PDF pages, paper
// and fonts as a PDF reader sees them (poppler's tools), and a stopped export leaving no file.
#include "DiaryExport.h"
#include "DesktopSession.h"
#include "GuiTestEnvironment.h"
#include "TempDir.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

const auto* const kGui = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

// 雨 CR LF あ LF い, a byte that is no character (0x81 alone at the end).
const std::string kRainBytes = "\x89\x4a\r\n\x82\xa0\n\x82\xa2\x81";

std::vector<RangeDay> SampleDays() {
    return {{{2011, 9, 5}, 110905, kRainBytes},
            {{2011, 9, 6}, 110906, ""},
            {{2012, 2, 29}, 120229, "<b>&\"x\"</b>\r\n"}};
}

TEST(DayHeadingTest, DateAndWeekday) {
    const struct {
        CivilDate date;
        const char* heading;
    } cases[] = {
        {{2011, 9, 5}, "2011年9月5日(月)"},     {{2000, 1, 1}, "2000年1月1日(土)"},
        {{2012, 2, 29}, "2012年2月29日(水)"},   {{1911, 9, 5}, "1911年9月5日(火)"},
        {{2026, 12, 13}, "2026年12月13日(日)"}, {{9999, 12, 31}, "9999年12月31日(金)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiaryLayout::DayHeading(c.date).toStdString(), c.heading);
    }
}

TEST(ExportFormatTest, FromExtension) {
    using DiaryExport::Format;
    const struct {
        const char* name;
        std::optional<Format> format;
    } cases[] = {
        {"a.pdf", Format::Pdf},     {"/x/y/A.PDF", Format::Pdf}, {"a.html", Format::Html},
        {"a.htm", Format::Html},    {"a.txt", Format::Text},     {"dir.pdf/a.TxT", Format::Text},
        {"a.doc", std::nullopt},    {"pdf", std::nullopt},       {".pdf", std::nullopt},
        {"/x.pdf/a", std::nullopt}, {"a.pdf.", std::nullopt},    {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiaryExport::FormatOfFileName(c.name), c.format) << c.name;
    }
}

TEST(TextExportTest, HeadingLinePerDayLfOnlyKeptBytesMarked) {
    EXPECT_EQ(DiaryExport::Text(SampleDays()), "2011年9月5日(月)\n雨\nあ\nい\uFFFD\n"
                                               "\n2011年9月6日(火)\n"
                                               "\n2012年2月29日(水)\n<b>&\"x\"</b>\n");
    EXPECT_EQ(DiaryExport::Text({}), "");
}

TEST(HtmlExportTest, HeadingsEscapedTextFontAndCharset) {
    const std::string html = DiaryExport::Html(SampleDays(), {});
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("font-family: \"ＭＳ Ｐゴシック\", \"IPAPGothic\""), std::string::npos);
    EXPECT_NE(html.find("<h2>2011年9月5日(月)</h2>\n<div class=\"day\">雨\nあ\nい<span "
                        "class=\"kept\">\uFFFD</span></div>"),
              std::string::npos);
    EXPECT_NE(
        html.find(
            "<h2>2012年2月29日(水)</h2>\n<div class=\"day\">&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;\n</div>"),
        std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("break-before"), std::string::npos);
    // A long run without spaces (a URL) wraps inside the page in a browser (no browser engine is
    // among the tests' dependencies: the rule itself is checked).
    EXPECT_NE(html.find(".day { white-space: pre-wrap; overflow-wrap: anywhere;"), std::string::npos);
    EXPECT_NE(DiaryExport::Html(SampleDays(), {DiaryLayout::Paper::A4, true}).find("break-before: page"),
              std::string::npos);
}

TEST(LayoutTest, HeadingsAndTextAsBlocks) {
    const auto document = DiaryLayout::LayOut(SampleDays(), {});
    ASSERT_TRUE(document);
    QString text = document->toRawText(); // keeps U+2028, the line break within a paragraph
    text.replace(QChar::ParagraphSeparator, u'\n');
    EXPECT_EQ(text.toStdString(), "2011年9月5日(月)\n雨\nあ\u2028い〓\n2011年9月6日(火)\n\n"
                                  "2012年2月29日(水)\n<b>&\"x\"</b>\n");
    EXPECT_EQ(document->firstBlock().blockFormat().headingLevel(), 2);
    EXPECT_FALSE(DiaryLayout::LayOut(SampleDays(), {}, [](int, int) { return false; }));
}

TEST(PaperTest, JapaneseB5IsNotIsoB5) {
    const QSizeF b5 = DiaryLayout::PageSizeOf(DiaryLayout::Paper::JisB5).size(QPageSize::Millimeter);
    EXPECT_NEAR(b5.width(), 182, 0.5);
    EXPECT_NEAR(b5.height(), 257, 0.5);
    const QSizeF a4 = DiaryLayout::PageSizeOf(DiaryLayout::Paper::A4).size(QPageSize::Millimeter);
    EXPECT_NEAR(a4.width(), 210, 0.5);
    EXPECT_NEAR(a4.height(), 297, 0.5);
}

class PdfExportTest : public ::testing::Test {
protected:
    std::string Export(const DiaryLayout::Options& options) {
        const std::string path = dir.file("range.pdf");
        EXPECT_EQ(DiaryExport::Write(path, DiaryExport::Format::Pdf, SampleDays(), options),
                  DiaryExport::Result::Written);
        return path;
    }
    TempDir dir;
};

TEST_F(PdfExportTest, TextComesBackAndEveryFontIsEmbeddedWithUnicodeMap) {
    const std::string path = Export({});
    const std::string text = Capture("pdftotext -enc UTF-8 '" + path + "' -");
    for (const char* expected : {"2011年9月5日(月)", "雨", "あ", "い〓", "2011年9月6日(火)",
                                 "2012年2月29日(水)", "<b>&\"x\"</b>", "\n1/1\n"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " not in\n" << text;
    }
    // name type encoding emb sub uni object ID: one face for kana, kanji and digits alike.
    std::istringstream fonts(Capture("pdffonts '" + path + "'"));
    std::string line;
    std::getline(fonts, line);
    std::getline(fonts, line);
    int count = 0;
    while (std::getline(fonts, line)) {
        ++count;
        EXPECT_NE(line.find("IPAPGothic"), std::string::npos) << line;
        EXPECT_EQ(line.find("Type 3"), std::string::npos) << line;
        std::istringstream fields(line.substr(line.find("Identity-H") + 10));
        std::string emb, sub, uni;
        fields >> emb >> sub >> uni;
        EXPECT_EQ(emb, "yes") << line;
        EXPECT_EQ(uni, "yes") << line;
    }
    EXPECT_GE(count, 1);
}

TEST_F(PdfExportTest, PaperAndDayPerPage) {
    const std::string a4 = Capture("pdfinfo '" + Export({}) + "'");
    EXPECT_NE(a4.find("Pages:           1\n"), std::string::npos) << a4;
    EXPECT_NE(a4.find("595 x 842 pts (A4)"), std::string::npos) << a4;
    const std::string b5 = Capture("pdfinfo '" + Export({DiaryLayout::Paper::JisB5, true}) + "'");
    EXPECT_NE(b5.find("Pages:           3\n"), std::string::npos) << b5;
    EXPECT_NE(b5.find("516 x 729 pts"), std::string::npos) << b5;
    const std::string text = Capture("pdftotext -enc UTF-8 '" + dir.file("range.pdf") + "' -");
    EXPECT_NE(text.find("\n3/3\n"), std::string::npos) << text;
}

TEST_F(PdfExportTest, ThousandsOfPagesAllThere) {
    // More pages than a layout at the PDF's 1200 dpi can count in its fixed point (about 2,400 A4
    // pages): one short day per page.
    std::vector<RangeDay> days;
    CivilDate date{2010, 1, 1};
    for (int i = 0; i < 3000; ++i, date = NextDay(date)) {
        days.push_back({date, date.year % 100 * 10000 + date.month * 100 + date.day, "x"});
    }
    const std::string path = dir.file("many.pdf");
    ASSERT_EQ(DiaryExport::Write(path, DiaryExport::Format::Pdf, days, {DiaryLayout::Paper::A4, true}),
              DiaryExport::Result::Written);
    EXPECT_NE(Capture("pdfinfo " + path).find("Pages:           3000\n"), std::string::npos);
    const std::string last = Capture("pdftotext -enc UTF-8 -f 3000 -l 3000 " + path + " -");
    EXPECT_NE(last.find("2018年3月19日(月)"), std::string::npos) << last;
    EXPECT_NE(last.find("3000 / 3000"), std::string::npos) << last;
}

// A line at a page break is drawn on its page only: its text is in the PDF once, in reading order,
// as searching, copying and pdftotext read it. Days long enough to break on both paper sizes.
TEST_F(PdfExportTest, EveryLineIsInThePdfTextOnceInReadingOrder) {
    for (const DiaryLayout::Options& options : {DiaryLayout::Options{DiaryLayout::Paper::A4, false},
                                                DiaryLayout::Options{DiaryLayout::Paper::JisB5, true}}) {
        std::vector<RangeDay> days;
        int line = 0;
        for (const CivilDate date : {CivilDate{2011, 9, 5}, CivilDate{2011, 9, 6}, CivilDate{2011, 9, 7}}) {
            std::string bytes;
            for (int i = 0; i < 130; ++i) {
                char text[32];
                std::snprintf(text, sizeof text, "line%04d\r\n", ++line);
                bytes += text;
            }
            days.push_back({date, date.year % 100 * 10000 + date.month * 100 + date.day, bytes});
        }
        const std::string path = dir.file("lines.pdf");
        ASSERT_EQ(DiaryExport::Write(path, DiaryExport::Format::Pdf, days, options),
                  DiaryExport::Result::Written);
        const std::string pages = Capture("pdfinfo " + path);
        EXPECT_EQ(pages.find("Pages:           1\n"), std::string::npos) << "no page break to look at";
        std::istringstream text(Capture("pdftotext -enc UTF-8 " + path + " -"));
        std::vector<int> found;
        for (std::string word; text >> word;) {
            if (word.rfind("line", 0) == 0 && word.size() == 8) {
                found.push_back(std::stoi(word.substr(4)));
            }
        }
        std::vector<int> expected(static_cast<std::size_t>(line));
        for (int i = 0; i < line; ++i) {
            expected[static_cast<std::size_t>(i)] = i + 1;
        }
        EXPECT_EQ(found, expected);
    }
}

// ～ (0x8160 in the day files) means U+FF5E in code page 932: HTML and text keep it so. (In the
// PDF the face draws ～ and 〜 with one glyph, and the PDF's Unicode map can name only one of them:
// Qt names U+301C; the README says so.)
TEST(WaveDashTest, HtmlAndTextKeepTheCodePagesCharacter) {
    const std::vector<RangeDay> days{{{2011, 9, 5},
                                      110905,
                                      "9\x81\x60"
                                      "17"}};
    EXPECT_NE(DiaryExport::Text(days).find("9\uFF5E17"), std::string::npos);
    EXPECT_NE(DiaryExport::Html(days, {}).find("9\uFF5E17"), std::string::npos);
}

TEST_F(PdfExportTest, StoppedExportLeavesNoFileAndKeepsTheOldOne) {
    // The PDF is stopped while its pages are painted, the quick text at its end.
    for (const auto& [format, stopAt] :
         {std::pair{DiaryExport::Format::Pdf, 3}, {DiaryExport::Format::Text, 1}}) {
        int calls = 0;
        const auto stop = [&](int, int) { return ++calls < stopAt; };
        EXPECT_EQ(DiaryExport::Write(dir.file("new.pdf"), format, SampleDays(), {}, stop),
                  DiaryExport::Result::Stopped);
        dir.write("old.pdf", "old");
        calls = 0;
        EXPECT_EQ(DiaryExport::Write(dir.file("old.pdf"), format, SampleDays(), {}, stop),
                  DiaryExport::Result::Stopped);
        EXPECT_EQ(dir.read("old.pdf"), "old");
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"old.pdf"});
    }
    EXPECT_EQ(DiaryExport::Write(dir.file("missing/a.txt"), DiaryExport::Format::Text, SampleDays(), {}),
              DiaryExport::Result::Failed);
}

} // namespace
