// Files that are not what the program writes: random bytes, huge lines, a huge file. Reading and
// writing them must neither crash nor lose any byte outside the line that a write replaces or adds.
#include "ProfileFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// mt19937 output is fixed by the standard for a given seed, but uniform_int_distribution's mapping
// is left to each library. A seed therefore reproduces the same bytes only on the same standard
// library.
std::string RandomBytes(unsigned seed, std::size_t size) {
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(engine));
    }
    return bytes;
}

class RandomBytesTest : public testing::TestWithParam<unsigned> {
protected:
    TempDir dir;
    std::string path = dir.File("hiyomicho.ini");
    ProfileFile profile{path};
};

TEST_P(RandomBytesTest, WholeFileOfGarbageGetsTheSectionAppended) {
    const std::string garbage = RandomBytes(GetParam(), 64 * 1024);
    WriteBytes(path, garbage);
    EXPECT_EQ(profile.GetProfileInt("Window", "Left", 77), 77);
    std::string ignored;
    // This read only has to return without crashing; its result is not checked.
    profile.GetProfileString("Info", "Date", ignored);

    ASSERT_TRUE(profile.WriteProfileInt("Window", "Left", -5));
    // This write replaces the line the previous one added, so only Left=6 remains.
    ASSERT_TRUE(profile.WriteProfileInt("Window", "Left", 6));
    ASSERT_TRUE(profile.WriteProfileString("Info", "Date", "110905"));
    // Lines added end as the file's first line does.
    const std::size_t newline = garbage.find('\n');
    // The line end comes from the first newline: CRLF when that newline follows a CR or when there
    // is no newline at all, LF otherwise. The newline > 0 test keeps the index from going below
    // zero.
    const std::string eol =
        newline == std::string::npos || (newline > 0 && garbage[newline - 1] == '\r') ? "\r\n" : "\n";
    // A last line without its end gets one before the new section.
    const std::string lineEnd = garbage.back() == '\n' ? "" : eol;
    EXPECT_EQ(ReadBytes(path),
              garbage + lineEnd + "[Window]" + eol + "Left=6" + eol + "[Info]" + eol + "Date=110905" + eol);
    EXPECT_EQ(profile.GetProfileInt("Window", "Left", 0), 6);
}

TEST_P(RandomBytesTest, GarbageInsideTheSectionSurvivesAReplace) {
    // The seed is offset so these bytes differ from those of the first test with the same
    // parameter.
    const std::string garbage = RandomBytes(GetParam() + 1000, 64 * 1024);
    WriteBytes(path, "[Window]\r\nLeft=1\r\n" + garbage + "\r\n");
    ASSERT_TRUE(profile.WriteProfileInt("Window", "Left", 2));
    EXPECT_EQ(ReadBytes(path), "[Window]\r\nLeft=2\r\n" + garbage + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomBytesTest, testing::Values(1u, 2u, 3u, 42u, 20110905u));

TEST(HugeInputTest, LineOfAlmostAMegabyteKeptWhole) {
    TempDir dir;
    const std::string path = dir.File("hiyomicho.ini");
    // The file is 1048537 bytes, 39 under the limit, and grows to 1048544 once Top=4 is added
    // after Left.
    const std::string longLine = "Note=" + std::string(1024 * 1024 - 64, 'x'); // the file within 1 MB
    WriteBytes(path, "[Window]\r\n" + longLine + "\r\nLeft=3\r\n");
    const ProfileFile profile(path);
    EXPECT_EQ(profile.GetProfileInt("Window", "Left", 0), 3);
    ASSERT_TRUE(profile.WriteProfileInt("Window", "Top", 4));
    EXPECT_EQ(ReadBytes(path), "[Window]\r\n" + longLine + "\r\nLeft=3\r\nTop=4\r\n");
}

TEST(HugeInputTest, OneMegabyteFileWithoutALineEnd) {
    TempDir dir;
    const std::string path = dir.File("hiyomicho.ini");
    // Exactly 1048576 bytes, the largest size still read, with no newline, so the appended lines
    // get CRLF.
    const std::string line(1024 * 1024, '[');
    WriteBytes(path, line);
    const ProfileFile profile(path);
    ASSERT_TRUE(profile.WriteProfileInt("Window", "Left", 4));
    EXPECT_EQ(ReadBytes(path), line + "\r\n[Window]\r\nLeft=4\r\n");
}

TEST(HugeInputTest, TenMegabyteFileIsNoSettingsFileAndLeftAsItIs) {
    TempDir dir;
    const std::string path = dir.File("hiyomicho.ini");
    std::string big;
    big.reserve(10 * 1024 * 1024 + 1024);
    std::mt19937 engine(7);
    // Sections are added until the size reaches 10 MiB, mixing LF and CRLF ends; the [Window]
    // section comes after all of them.
    for (int i = 0; big.size() < 10 * 1024 * 1024; ++i) {
        big += "[S" + std::to_string(i) + "]\r\nk=" + std::to_string(engine()) + "\n; c\r\n\r\n";
    }
    big += "[Window]\r\nLeft=8\r\n";
    WriteBytes(path, big);
    const ProfileFile profile(path);
    // No settings file is this large: it reads as unreadable (the defaults) and is left as it is.
    EXPECT_EQ(profile.GetProfileInt("Window", "Left", 0), 0);
    EXPECT_FALSE(profile.WriteProfileInt("Window", "Left", 9));
    EXPECT_EQ(ReadBytes(path), big);
}

} // namespace
