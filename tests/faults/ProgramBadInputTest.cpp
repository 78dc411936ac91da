// Input that no careful user writes but a disk, another program or a person may leave behind, met
// by the real program: it starts, shows an error box where a file cannot be used, and loses nothing.
// The time bounds are generous on purpose: they catch a hang, not a slow machine (the benchmarks
// measure speed).
#include "InfoPanel.h"
#include "ProgramRun.h"
#include "SmallTmpfs.h"

#include <random>

namespace {

// Under the address sanitizer everything runs about three times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 3;
#else
constexpr int kSlowdown = 1;
#endif
constexpr auto kOpenLimit = 20000ms * kSlowdown;
constexpr auto kEndLimit = 30000ms * kSlowdown;

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (char& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

class ProgramBadInput : public ProgramRun {
protected:
    // Starts the program in `folder` and waits for its diary window.
    std::string Open(Child& app) const {
        EXPECT_GT(app.pid(), 0);
        return WaitForWindow(app, "ひよみ帳", kOpenLimit);
    }
    // Closes the diary window as the user does and waits for the program to end by itself.
    static void Close(Child& app, const std::string& window) {
        EXPECT_TRUE(CloseAndEnd(app, window, kEndLimit)) << "the program did not end normally after Escape";
    }
};

struct DayFileCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const DayFileCase& row, std::ostream* out) {
    *out << row.name;
}

class ProgramBadDayFile : public ProgramBadInput, public ::testing::WithParamInterface<DayFileCase> {};

TEST_P(ProgramBadDayFile, OpensAndIsSavedBackUnchangedAtClose) {
    TempDir folder;
    const std::string program = Install(folder.path());
    const std::string dayFile = TodayKey() + ".txt";
    folder.write(dayFile, GetParam().bytes);

    Child app({program}, Environment(), folder.path());
    const std::string window = Open(app);
    ASSERT_FALSE(window.empty()) << "the diary window did not open within the bound";
    Close(app, window);
    EXPECT_TRUE(folder.read(dayFile) == GetParam().bytes)
        << "the day file changed on its way through the program";
    EXPECT_TRUE(Boxes(0, 0ms).empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgramBadDayFile,
                         ::testing::Values(DayFileCase{"random_20MB", RandomBytes(20u << 20, 7)},
                                           DayFileCase{"japanese_2MB_without_break",
                                                       [] {
                                                           std::string s;
                                                           while (s.size() < (2u << 20))
                                                               s += "\x93\xfa\x8b\x4c\x82\xa0"; // 日記あ
                                                           return s;
                                                       }()}),
                         [](const ::testing::TestParamInfo<DayFileCase>& info) { return info.param.name; });

struct SettingsCase {
    const char* name;
    std::string bytes;
    std::string kept; // what must still be in the file after the program has written its own keys
};
void PrintTo(const SettingsCase& row, std::ostream* out) {
    *out << row.name;
}

class ProgramBadSettings : public ProgramBadInput, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(ProgramBadSettings, StartsAndKeepsThePersonsBytes) {
    TempDir folder;
    const std::string program = Install(folder.path());
    folder.write("hiyomicho.ini", GetParam().bytes);

    Child app({program}, Environment(), folder.path());
    const std::string window = Open(app);
    ASSERT_FALSE(window.empty()) << "the diary window did not open within the bound";
    Close(app, window);
    const std::string after = folder.read("hiyomicho.ini");
    EXPECT_NE(after.find(GetParam().kept), std::string::npos) << "the person's bytes were lost";
    // Added lines end as the file's first line does.
    const std::string& before = GetParam().bytes;
    const std::size_t newline = before.find('\n');
    const std::string eol =
        newline == std::string::npos || (newline > 0 && before[newline - 1] == '\r') ? "\r\n" : "\n";
    EXPECT_NE(after.find(eol + "Date=" + TodayKey() + eol), std::string::npos)
        << "the close stored no day key";
    EXPECT_TRUE(Boxes(0, 0ms).empty());
}

const std::string kRandom64K = RandomBytes(64u << 10, 11);
const std::string kRandom1M = RandomBytes((1u << 20) - 4096, 12); // near the largest settings file read

INSTANTIATE_TEST_SUITE_P(Faults, ProgramBadSettings,
                         ::testing::Values(SettingsCase{"random_64KB", kRandom64K, Trimmed(kRandom64K)},
                                           SettingsCase{"random_almost_1MB", kRandom1M, Trimmed(kRandom1M)},
                                           SettingsCase{
                                               "line_of_almost_1MB",
                                               "[Window]\r\nLeft=" + std::string((1u << 20) - 64, '9') +
                                                   "\r\n[Mine]\r\nx=1\r\n",
                                               "\r\n[Mine]\r\nx=1\r\n"}),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

TEST_F(ProgramBadInput, FolderOfTwoHundredThousandEntriesStartsAndIsCounted) {
    // The program's own folder on a tmpfs: creating this many files on a journalling disk is slow.
    SmallTmpfs fs("512m");
    if (!fs.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const TempDir& folder = fs.dir();
    const std::string program = Install(folder.path());
    for (int i = 0; i < 200000; ++i) {
        const std::string name = folder.file("e" + std::to_string(i) + (i % 2 ? ".txt" : ".dat"));
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }

    Child app({program}, Environment(), folder.path());
    const std::string window = Open(app);
    ASSERT_FALSE(window.empty()) << "the diary window did not open within the bound";
    Close(app, window);
    // The labels as the window was closed: the panel's count from the start.
    const std::vector<std::string> windows = Logged("window", 1, 0ms);
    bool counted = false;
    for (const std::string& line : windows) {
        counted = counted || line.find("\t" + InfoPanel::CountLabel(100000)) != std::string::npos;
    }
    EXPECT_TRUE(counted) << (windows.empty() ? std::string("no window logged") : windows.back());
    EXPECT_TRUE(std::filesystem::exists(folder.file(TodayKey() + ".txt")));
    EXPECT_TRUE(Boxes(0, 0ms).empty());
}

TEST_F(ProgramBadInput, DirectoryNamedLikeTodaysDayFileGivesTheBoxAndIsLeftAlone) {
    TempDir folder;
    const std::string program = Install(folder.path());
    const std::string dayFile = TodayKey() + ".txt";
    std::filesystem::create_directory(folder.file(dayFile));
    const std::string inside = folder.file(dayFile) + "/mine.txt";
    std::ofstream(inside) << "inside";

    Child app({program}, Environment(), folder.path());
    const std::string box = WaitForWindow(app, "hiyomicho", kOpenLimit);
    ASSERT_FALSE(box.empty()) << "no error box at start";
    const std::vector<std::string> boxes = Boxes(1);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string denied = " へのアクセスは拒否されました。";
    EXPECT_TRUE(boxes[0] == "hiyomicho\t" + dayFile + denied ||
                boxes[0] == "hiyomicho\t" + folder.file(dayFile) + denied)
        << boxes[0];
    ASSERT_TRUE(Dismiss(box));

    const std::string window = WaitForWindow(app, "ひよみ帳", kOpenLimit);
    ASSERT_FALSE(window.empty()) << "the program did not go on to its window after the box";
    Close(app, window);
    EXPECT_EQ(Boxes(1, 0ms).size(), 1u) << "closing must not try to save over the directory";
    EXPECT_TRUE(std::filesystem::is_directory(folder.file(dayFile)));
    EXPECT_EQ(ReadFile(inside), "inside");
}

} // namespace
