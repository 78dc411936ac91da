// `hiyomicho --on MM-DD` and `--export FILE --layout ten-year` through the real program, with no
// display at all: the same day of every year newest first on stdout, the leap day, the 十年日記
// PDF, and bad input giving status 2 and one Japanese line.
#include "DesktopSession.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr auto kLimit = 180000ms;
#else
constexpr auto kLimit = 60000ms;
#endif

std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class SameDayCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = diary.file("hiyomicho");
        std::filesystem::copy_file(HIYOMICHO_BINARY, program);
        // Years that the nearest-year rule places the same way for decades from now.
        diary.write("251213.txt", "\x89\x4a\r\n\x82\xa0\n\x82\xa2"); // 雨 CR LF あ LF い
        diary.write("111213.txt", "x\x81");                          // a byte that is no character
        diary.write("201213.txt", "");                               // nothing written that year
        diary.write("251212.txt", "another day");
        diary.write("240229.txt", "\x89\x5b\x93\xfa"); // 閏日
    }

    Outcome Run(const std::string& args) {
        const std::string command = "cd " + Quoted(out.path()) +
                                    " && exec env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " +
                                    Quoted(program) + " " + args + " >" + Quoted(out.file("stdout")) + " 2>" +
                                    Quoted(out.file("stderr"));
        Child child({"/bin/sh", "-c", command}, {});
        Outcome outcome;
        EXPECT_TRUE(child.waitExit(kLimit)) << args;
        if (child.status() && WIFEXITED(*child.status())) {
            outcome.status = WEXITSTATUS(*child.status());
        }
        outcome.out = out.read("stdout");
        outcome.err = out.read("stderr");
        return outcome;
    }

    TempDir diary;
    TempDir out;
    std::string program;
};

TEST_F(SameDayCommandLineTest, EveryYearOfTheDayNewestFirst) {
    const Outcome day = Run("--on 12-13");
    EXPECT_EQ(day.status, 0) << day.err;
    EXPECT_EQ(day.err, "");
    EXPECT_EQ(day.out, "2025年12月13日(土)\n雨\nあ\nい\n"
                       "\n2011年12月13日(火)\nx\uFFFD\n");

    const Outcome leap = Run("--on=02-29");
    EXPECT_EQ(leap.status, 0) << leap.err;
    EXPECT_EQ(leap.out, "2024年2月29日(木)\n閏日\n");

    const Outcome none = Run("--on 07-07");
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out + none.err, "");

    const Outcome help = Run("--help");
    EXPECT_NE(help.out.find("--on MM-DD"), std::string::npos) << help.out;
}

TEST_F(SameDayCommandLineTest, BadInputGivesStatusTwoAndOneLine) {
    std::filesystem::create_directory(diary.file("190101.txt"));
    const struct {
        const char* args;
        const char* message; // a part of the line
    } cases[] = {
        {"--on 02-30", "02-30"},
        {"--on 13-01", "13-01"},
        {"--on 2-3", "2-3"},
        {"--on 1213", "1213"},
        {"--on", "値がありません: --on"},
        {"--on 12-13 --export a.txt", "--on"},
        {"--on 12-13 --on 12-14", "二度"},
        {"--on 01-01", "190101.txt"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, 2) << c.args;
        EXPECT_EQ(outcome.out, "") << c.args;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1)
            << c.args << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.args << ": " << outcome.err;
    }
}

TEST_F(SameDayCommandLineTest, TenYearPdfOfTheRangesLastTenYears) {
    const Outcome pdf = Run("--export ten.pdf --from 2011-01-01 --to 2025-12-31 --layout ten-year");
    EXPECT_EQ(pdf.status, 0) << pdf.err;
    EXPECT_EQ(pdf.out + pdf.err, "");
    const std::string info = Capture("pdfinfo " + Quoted(out.file("ten.pdf")));
    EXPECT_NE(info.find("Pages:           366\n"), std::string::npos) << info;
    EXPECT_NE(info.find("516 x 729 pts"), std::string::npos) << info; // JIS B5
    // 13 December is the 348th date of the year; 2011 is out of the last ten years, 2025 in.
    const std::string page =
        Capture("pdftotext -enc UTF-8 -f 348 -l 348 " + Quoted(out.file("ten.pdf")) + " -");
    EXPECT_NE(page.find("12月13日"), std::string::npos) << page;
    EXPECT_NE(page.find("2016年"), std::string::npos) << page;
    EXPECT_EQ(page.find("2015年"), std::string::npos) << page;
    EXPECT_NE(page.find("雨"), std::string::npos) << page;
    EXPECT_EQ(page.find("x"), std::string::npos) << page;

    for (const char* bad : {"--export ten.txt --layout ten-year", "--export ten.pdf --layout weekly"}) {
        const Outcome outcome = Run(bad);
        EXPECT_EQ(outcome.status, 2) << bad;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << bad << ": " << outcome.err;
    }
    EXPECT_FALSE(std::filesystem::exists(out.file("ten.txt")));
}

} // namespace
