// `hiyomicho --export` through the real program, with no display at all: each format's text as a
// reader gets it back, the PDF's fonts, the range of dates, entries that are no day skipped with
// status 1, and bad input giving status 2, one
// Japanese line, no file, and a diary folder left exactly as it was.
#include "DesktopSession.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>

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

// Every entry of a folder with its bytes and modification time.
std::map<std::string, std::pair<std::string, std::int64_t>> Snapshot(const TempDir& dir) {
    std::map<std::string, std::pair<std::string, std::int64_t>> entries;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        const std::string name = e.path().filename().string();
        entries[name] = {e.is_regular_file() ? dir.read(name) : std::string("<dir>"),
                         st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return entries;
}

class ExportCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = diary.file("hiyomicho");
        std::filesystem::copy_file(HIYOMICHO_BINARY, program);
        diary.write("110905.txt", "\x89\x4a\r\n\x82\xa0\n\x82\xa2"); // 雨 CR LF あ LF い
        diary.write("110906.txt", "<p>&amp;\x81");     // markup, and a byte that is no character
        diary.write("120229.txt", "\x89\x5b\x93\xfa"); // 閏日
        diary.write("hiyomicho.ini", "[Window]\r\nLeft=1\r\n");
    }

    // The program with `args`, no display of any kind, and a Qt platform asked for that cannot work.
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
        std::filesystem::remove(out.file("stdout"));
        std::filesystem::remove(out.file("stderr"));
        return outcome;
    }

    TempDir diary;
    TempDir out;
    std::string program;
};

TEST_F(ExportCommandLineTest, EachFormatGivesTheTextBackAndTheDiaryStaysAsItWas) {
    const auto before = Snapshot(diary);

    const Outcome text = Run("--export days.txt --from 2011-09-01 --to 2012-12-31");
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out + text.err, "");
    EXPECT_EQ(out.read("days.txt"), "2011年9月5日(月)\n雨\nあ\nい\n"
                                    "\n2011年9月6日(火)\n<p>&amp;\uFFFD\n"
                                    "\n2012年2月29日(水)\n閏日\n");

    const Outcome html = Run("--export=days.html --from=2011-09-06 --to=2011-09-06");
    EXPECT_EQ(html.status, 0) << html.err;
    const std::string page = out.read("days.html");
    EXPECT_NE(
        page.find("<h2>2011年9月6日(火)</h2>\n<div class=\"day\">&lt;p&gt;&amp;amp;<span class=\"kept\">"),
        std::string::npos)
        << page;
    EXPECT_EQ(page.find("2011年9月5日"), std::string::npos);

    const Outcome pdf = Run("--export days.pdf");
    EXPECT_EQ(pdf.status, 0) << pdf.err;
    EXPECT_EQ(pdf.out + pdf.err, "");
    const std::string pdfText = Capture("pdftotext -enc UTF-8 " + Quoted(out.file("days.pdf")) + " -");
    for (const char* expected :
         {"2011年9月5日(月)", "雨", "2011年9月6日(火)", "<p>&amp;〓", "2012年2月29日(水)", "閏日"}) {
        EXPECT_NE(pdfText.find(expected), std::string::npos) << expected << " not in\n" << pdfText;
    }
    // Every font embedded, with a Unicode map, none of Type 3.
    std::istringstream fonts(Capture("pdffonts " + Quoted(out.file("days.pdf")) + " | tail -n +3"));
    int count = 0;
    for (std::string line; std::getline(fonts, line); ++count) {
        std::istringstream fields(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
        ASSERT_GE(words.size(), 7u) << line;
        EXPECT_EQ(words[0], "IPAPGothic") << line;
        EXPECT_EQ(line.find("Type 3"), std::string::npos) << line;
        EXPECT_EQ(words[words.size() - 5], "yes") << "not embedded: " << line;
        EXPECT_EQ(words[words.size() - 3], "yes") << "no Unicode map: " << line;
    }
    EXPECT_GE(count, 1);

    // An existing file is replaced as a whole. Without --from the range begins with the oldest day
    // file; each key names the year nearest today, so the leap day is 2012's and not in the range.
    out.write("days.txt", "old");
    EXPECT_EQ(Run("--export days.txt --to 2011-09-05").status, 0);
    EXPECT_EQ(out.read("days.txt"), "2011年9月5日(月)\n雨\nあ\nい\n");

    EXPECT_EQ(Snapshot(diary), before);
    EXPECT_EQ(out.entries().size(), 3u); // days.txt, days.html, days.pdf: nothing left over
}

TEST_F(ExportCommandLineTest, HelpListsTheOptions) {
    const Outcome help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* option : {"--export", "--from", "--to", "--help", ".pdf", ".html", ".txt"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

TEST_F(ExportCommandLineTest, BadInputGivesStatusTwoOneLineAndNoFile) {
    std::filesystem::create_directory(out.file("readonly"));
    ::chmod(out.file("readonly").c_str(), 0555);
    const struct {
        const char* args;
        const char* message; // a part of the line
    } cases[] = {
        {"--export a.pdf --bogus", "知らないオプションです: --bogus"},
        {"--from 2011-01-01", "--export"},
        {"--export", "値がありません: --export"},
        {"--export a.pdf --to", "値がありません: --to"},
        {"--export a.pdf --export b.pdf", "二度"},
        {"--export a.doc", "形式"},
        {"--export a", "形式"},
        {"--export a.pdf --from 2011-02-29", "2011-02-29"},
        {"--export a.pdf --from 2011-13-01", "2011-13-01"},
        {"--export a.pdf --to 2011-9-5", "2011-9-5"},
        {"--export a.pdf --to 20110905", "20110905"},
        {"--export a.pdf --from 2011-09-06 --to 2011-09-05", "開始日が終了日より後です"},
        {"--export missing/a.pdf", "書き込めません"},
        {"--export readonly/a.txt", "書き込めません"},
        {"--export .", "形式"},
        {"--export a.pdf --from 1990-01-01 --to 1990-12-31", "この範囲に日記はありません"},
        {"--export a.txt --from 2011-09-08 --to 2011-09-30", "この範囲に日記はありません"},
    };
    const auto before = Snapshot(diary);
    for (const auto& c : cases) {
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, 2) << c.args;
        EXPECT_EQ(outcome.out, "") << c.args;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1)
            << c.args << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.args << ": " << outcome.err;
        EXPECT_EQ(out.entries(), std::vector<std::string>{"readonly"}) << c.args;
    }
    // Written over, a day file would lose the day: the diary's own files are no place to export to.
    const Outcome dayFile = Run("--export " + Quoted(diary.file("110905.txt")));
    EXPECT_EQ(dayFile.status, 2);
    EXPECT_EQ(Snapshot(diary), before);
}

// Entries named like day files that are no day to read (what a sync peer can put in the folder): the
// export neither hangs on the FIFO nor reads outside the folder nor allocates a terabyte; it
// writes every readable day, names each skipped entry on stderr and ends with status 1.
TEST_F(ExportCommandLineTest, EntriesThatAreNoDayAreSkippedNamedAndGiveStatusOne) {
    out.write("secret", "SECRET");
    std::filesystem::create_directory(diary.file("110907.txt"));
    ASSERT_EQ(::mkfifo(diary.file("110908.txt").c_str(), 0644), 0);
    std::filesystem::create_symlink(out.file("secret"), diary.file("110909.txt"));
    diary.write("110910.txt", "x");
    ASSERT_EQ(::truncate(diary.file("110910.txt").c_str(), std::int64_t{1} << 40), 0);
    // Looked at without reading: the sparse file would take a terabyte.
    const auto look = [&] {
        std::map<std::string, std::tuple<ino_t, off_t, std::int64_t>> entries;
        for (const auto& e : std::filesystem::directory_iterator(diary.path())) {
            struct stat st {};
            ::lstat(e.path().c_str(), &st);
            entries[e.path().filename().string()] = {st.st_ino, st.st_size,
                                                     st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
        }
        return entries;
    };
    const auto before = look();

    const Outcome outcome = Run("--export a.txt --from 2011-09-01 --to 2011-09-30");
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    for (const char* name : {"110907.txt", "110908.txt", "110909.txt", "110910.txt"}) {
        EXPECT_NE(outcome.err.find(name), std::string::npos) << name << "\n" << outcome.err;
    }
    EXPECT_NE(outcome.err.find("1099511627776 byte"), std::string::npos) << outcome.err;
    const std::string text = out.read("a.txt");
    EXPECT_NE(text.find("2011年9月5日"), std::string::npos) << text;
    EXPECT_NE(text.find("2011年9月6日"), std::string::npos) << text;
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
    EXPECT_EQ(look(), before);
    EXPECT_EQ(out.read("secret"), "SECRET");
}

} // namespace
