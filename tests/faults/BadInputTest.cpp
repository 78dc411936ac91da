// Input that no careful user writes but a disk, another program or a person may leave behind:
// every byte of it survives, and nothing takes long or crashes.
#include "DayFileStore.h"
#include "InfoPanel.h"
#include "ProfileFile.h"
#include "SmallTmpfs.h"
#include "TempDir.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (char& c : s) {
        c = static_cast<char>(rng() & 0xFF);
    }
    return s;
}

// What the diary does with a day file between opening and closing the window.
void OpenAndClose(const DayFileStore& store, const std::string& name) {
    store.Save(name, TextCodec::Encode(TextCodec::Decode(store.Load(name))));
}

} // namespace

struct DayFileCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const DayFileCase& row, std::ostream* out) {
    *out << row.name;
}

class BadDayFile : public testing::TestWithParam<DayFileCase> {};

TEST_P(BadDayFile, SurvivesOpenAndCloseByteForByte) {
    TempDir dir;
    dir.write("110905.txt", GetParam().bytes);
    DayFileStore store(dir.path());
    OpenAndClose(store, "110905.txt");
    EXPECT_TRUE(dir.read("110905.txt") == GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Faults, BadDayFile,
                         testing::Values(DayFileCase{"random_20MB", RandomBytes(20u << 20, 7)},
                                         DayFileCase{"one_line_of_2MB",
                                                     std::string(2u << 20, '\x82') + "\xA0"},
                                         DayFileCase{"japanese_2MB_without_break",
                                                     [] {
                                                         std::string s;
                                                         while (s.size() < (2u << 20)) {
                                                             s += "\x93\xfa\x8b\x4c\x82\xa0"; // 日記あ
                                                         }
                                                         return s;
                                                     }()}),
                         [](const testing::TestParamInfo<DayFileCase>& info) { return info.param.name; });

struct SettingsCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const SettingsCase& row, std::ostream* out) {
    *out << row.name;
}

class BadSettingsFile : public testing::TestWithParam<SettingsCase> {};

TEST_P(BadSettingsFile, ReadsDefaultsAndKeepsEveryByteOnWrite) {
    TempDir dir;
    const std::string& garbage = GetParam().bytes;
    dir.write("hiyomicho.ini", garbage);
    ProfileFile profile(dir.file("hiyomicho.ini"));
    // Whatever it reads must be some integer; the point is that reading terminates without a crash.
    (void)profile.GetProfileInt("Window", "Left", 0);
    ASSERT_TRUE(profile.WriteProfileInt("Window", "Show", 3));
    EXPECT_EQ(profile.GetProfileInt("Window", "Show", 1), 3);
    // Taking out what the write added must give back the old file: no byte of it is lost.
    // Added lines end as the file's first line does.
    const std::size_t newline = garbage.find('\n');
    const std::string eol =
        newline == std::string::npos || (newline > 0 && garbage[newline - 1] == '\r') ? "\r\n" : "\n";
    std::string after = dir.read("hiyomicho.ini");
    const auto added = after.find("Show=3" + eol);
    ASSERT_NE(added, std::string::npos);
    after.erase(added, 6 + eol.size());
    if (garbage.find("[Window]") == std::string::npos) {
        const auto section = after.rfind("[Window]" + eol);
        ASSERT_NE(section, std::string::npos);
        after.erase(section, 8 + eol.size());
    }
    auto trimmed = [](std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) {
            s.pop_back();
        }
        return s;
    };
    EXPECT_TRUE(trimmed(after) == trimmed(garbage));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadSettingsFile,
    testing::Values(SettingsCase{"random_64KB", RandomBytes(64u << 10, 11)},
                    SettingsCase{"random_almost_1MB", RandomBytes((1u << 20) - 4096, 12)},
                    SettingsCase{"line_of_almost_1MB",
                                 "[Window]\r\nLeft=" + std::string((1u << 20) - 64, '9') +
                                     "\r\n[Mine]\r\nx=1\r\n"}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

TEST(BadDirectory, TwoHundredThousandEntriesAreCounted) {
    // Creating this many files on a journalling disk takes half a minute; a tmpfs takes seconds.
    SmallTmpfs fs("128m");
    TempDir fallback;
    const TempDir& dir = fs.mounted() ? fs.dir() : fallback;
    for (int i = 0; i < 200000; ++i) {
        const std::string name = dir.file(std::to_string(i) + (i % 2 ? ".txt" : ".dat"));
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    EXPECT_EQ(InfoPanel::CountDayFiles(dir.path()), 100000u);
}

TEST(BadDirectory, UpperCaseNameAndDirectoryNamedLikeTheDayFile) {
    TempDir dir;
    dir.write("110905.TXT", "upper");
    std::filesystem::create_directory(dir.file("110906.txt"));
    DayFileStore store(dir.path());
    // Names are case-sensitive here: 110905.TXT is another file, counted but never the day file.
    EXPECT_FALSE(store.Exists("110905.txt"));
    EXPECT_TRUE(store.Exists("110906.txt"));
    EXPECT_EQ(InfoPanel::CountDayFiles(dir.path()), 1u);
    EXPECT_EQ(dir.read("110905.TXT"), "upper");
}
