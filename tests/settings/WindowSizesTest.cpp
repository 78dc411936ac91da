// The tool windows' sizes file: a size read back for its window alone, the other lines kept when one
// is written, and nothing taken from a line that is no sane size.
#include "WindowSizes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowSizesTest, WrittenSizesComeBackEachForItsWindow) {
    TempDir dir;
    const std::string path = dir.File("config/hiyomicho/windows.ini");
    EXPECT_FALSE(WindowSizes::Read(path, "print"));
    ASSERT_TRUE(WindowSizes::Write(path, "print", {600, 700}));
    ASSERT_TRUE(WindowSizes::Write(path, "export", {500, 300}));
    ASSERT_TRUE(WindowSizes::Write(path, "print", {640, 720}));
    EXPECT_EQ(ReadBytes(path), "export=500x300\nprint=640x720\n");
    const auto print = WindowSizes::Read(path, "print");
    ASSERT_TRUE(print);
    EXPECT_EQ(print->width, 640);
    EXPECT_EQ(print->height, 720);
    EXPECT_FALSE(WindowSizes::Read(path, "prin"));
    EXPECT_FALSE(WindowSizes::Write("", "print", {1, 1}));
}

TEST(WindowSizesTest, ALineThatIsNoSaneSizeGivesNone) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"no size", "print=\n"},
        {"one number", "print=600\n"},
        {"zero", "print=0x600\n"},
        {"negative", "print=600x-5\n"},
        {"huge", "print=600x999999999\n"},
        {"trailing words", "print=600x700 px\n"},
        {"another window's", "printer=600x700\n"},
        {"binary", "\x01\xff=\x80\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteBytes(dir.File("windows.ini"), c.file);
        EXPECT_FALSE(WindowSizes::Read(dir.File("windows.ini"), "print")) << c.name;
    }
}

} // namespace
