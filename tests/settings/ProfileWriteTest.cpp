// Writing keys into the settings file: which line changes, and that every other byte stays.
#include "ProfileFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace std::string_literals;

struct WriteCase {
    const char* name;
    std::string before; // "<none>" for no file at all
    const char* section;
    const char* key;
    const char* value;
    // The exact bytes expected in the file after the write.
    std::string after;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileWriteRuleTest : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWriteRuleTest, ChangesOnlyTheKeysLine) {
    TempDir dir;
    const WriteCase& c = GetParam();
    const std::string path = dir.File("hiyomicho.ini");
    if (c.before != "<none>") {
        WriteBytes(path, c.before);
    }
    const ProfileFile profile(path);
    ASSERT_TRUE(profile.WriteProfileString(c.section, c.key, c.value));
    EXPECT_EQ(ReadBytes(path), c.after);
    std::string readBack;
    // Reading back checks that the reader finds the written line with the same value.
    ASSERT_TRUE(profile.GetProfileString(c.section, c.key, readBack));
    EXPECT_EQ(readBack, c.value);
}

// A replaced line becomes key=value, with the key spelled as passed and no blanks, while the
// header keeps its own spelling; only the first duplicate changes. A new key follows the section's
// last line that is not blank or a comment, which is the header in an empty section. A new section
// goes at the very end. Added lines end like the file's first line, or CRLF if it has none. A file
// ending mid-line gets a line end before an addition, but a replaced last line stays without one.
const WriteCase kWriteCases[] = {
    {"CreatesTheFile", "<none>", "Window", "Left", "5", "[Window]\r\nLeft=5\r\n"},
    {"EmptyFile", "", "Window", "Left", "5", "[Window]\r\nLeft=5\r\n"},
    {"ReplacesTheKeysLine", "[Window]\r\nLeft=1\r\nTop=2\r\n", "Window", "Left", "-30",
     "[Window]\r\nLeft=-30\r\nTop=2\r\n"},
    {"ReplacesWithBlanksAroundEquals", "[Window]\r\n  Left = 1 \r\nTop=2\r\n", "Window", "Left", "9",
     "[Window]\r\nLeft=9\r\nTop=2\r\n"},
    {"MatchesSectionAndKeyWithoutCase", "[wiNDow]\r\nLEFT=1\r\n", "Window", "Left", "9",
     "[wiNDow]\r\nLeft=9\r\n"},
    {"ReplacesOnlyTheFirstDuplicate", "[Window]\r\nLeft=1\r\nLeft=2\r\n[Window]\r\nLeft=3\r\n", "Window",
     "Left", "9", "[Window]\r\nLeft=9\r\nLeft=2\r\n[Window]\r\nLeft=3\r\n"},
    {"AddsKeyAtEndOfSection", "[Window]\r\nLeft=1\r\n[Info]\r\nDate=110905\r\n", "Window", "Top", "2",
     "[Window]\r\nLeft=1\r\nTop=2\r\n[Info]\r\nDate=110905\r\n"},
    {"AddsKeyBeforeTrailingBlankLinesAndComments", "[Window]\r\nLeft=1\r\n\r\n; about Info\r\n\r\n[Info]\r\n",
     "Window", "Top", "2", "[Window]\r\nLeft=1\r\nTop=2\r\n\r\n; about Info\r\n\r\n[Info]\r\n"},
    {"AddsKeyAfterUnknownLine", "[Window]\r\nLeft=1\r\nsome note\r\n\r\n", "Window", "Top", "2",
     "[Window]\r\nLeft=1\r\nsome note\r\nTop=2\r\n\r\n"},
    {"AddsKeyRightAfterHeaderOfEmptySection", "[Window]\r\n\r\n[Info]\r\n", "Window", "Top", "2",
     "[Window]\r\nTop=2\r\n\r\n[Info]\r\n"},
    {"AddsKeyToLastSectionWithoutFinalLineEnd", "[Window]\r\nLeft=1", "Window", "Top", "2",
     "[Window]\r\nLeft=1\r\nTop=2\r\n"},
    {"ReplacesLastLineWithoutFinalLineEnd", "[Window]\r\nLeft=1", "Window", "Left", "2",
     "[Window]\r\nLeft=2"},
    {"AddsSectionAtEnd", "[Window]\r\nLeft=1\r\n", "Info", "Date", "110905",
     "[Window]\r\nLeft=1\r\n[Info]\r\nDate=110905\r\n"},
    {"AddsSectionAfterMissingFinalLineEnd", "; mine", "Info", "Date", "110905",
     "; mine\r\n[Info]\r\nDate=110905\r\n"},
    {"AddsSectionAfterTrailingBlankLines", "[A]\r\nx=1\r\n\r\n\r\n", "Info", "Date", "1",
     "[A]\r\nx=1\r\n\r\n\r\n[Info]\r\nDate=1\r\n"},
    {"KeepsCommentsAndUnknownSections",
     "; my notes\r\n[Mine]\r\nColour=blue\r\n;Left=99\r\n[Window]\r\n; keep me\r\nLeft=1\r\n", "Window",
     "Left", "2", "; my notes\r\n[Mine]\r\nColour=blue\r\n;Left=99\r\n[Window]\r\n; keep me\r\nLeft=2\r\n"},
    {"KeyOfSameNameInOtherSectionUntouched", "[Mine]\r\nLeft=1\r\n", "Window", "Left", "2",
     "[Mine]\r\nLeft=1\r\n[Window]\r\nLeft=2\r\n"},
    {"LfOnlyFileKeepsItsLfLines", "[Window]\nLeft=1\nTop=2\n[Other]\nx=y\n", "Window", "Right", "3",
     "[Window]\nLeft=1\nTop=2\nRight=3\n[Other]\nx=y\n"},
    {"LfOnlyFileGetsItsNewSectionInLf", "[Window]\nLeft=1\n", "Info", "Date", "110905",
     "[Window]\nLeft=1\n[Info]\nDate=110905\n"},
    {"LfOnlyFileEndingMidLineGetsLf", "[Window]\nLeft=1", "Window", "Top", "2", "[Window]\nLeft=1\nTop=2\n"},
    {"LfOnlySectionAfterMidLineEnd", "; mine\n; more", "Info", "Date", "1",
     "; mine\n; more\n[Info]\nDate=1\n"},
    {"MixedFileFollowsItsFirstLineEnd", "[Window]\nLeft=1\r\n", "Window", "Top", "2",
     "[Window]\nLeft=1\r\nTop=2\n"},
    {"ByteOrderMarkThenLf", "\xEF\xBB\xBF[Window]\n", "Window", "Top", "2", "\xEF\xBB\xBF[Window]\nTop=2\n"},
    {"LfOnlyReplacedLineKeepsLf", "[Window]\nLeft=1\nTop=2\n", "Window", "Left", "3",
     "[Window]\nLeft=3\nTop=2\n"},
    {"ByteOrderMarkKeptAndNotPartOfName", "\xEF\xBB\xBF[Window]\r\nLeft=1\r\n", "Window", "Left", "2",
     "\xEF\xBB\xBF[Window]\r\nLeft=2\r\n"},
    {"ByteOrderMarkOnly", "\xEF\xBB\xBF", "Window", "Left", "2", "\xEF\xBB\xBF[Window]\r\nLeft=2\r\n"},
    {"ZeroBytesKept", "[Window]\r\nLeft=1\0junk\r\n\0\0\r\n"s, "Window", "Top", "2",
     "[Window]\r\nLeft=1\0junk\r\n\0\0\r\nTop=2\r\n"s},
    {"StringValueWrittenAsGiven", "", "Info", "Date", "110905", "[Info]\r\nDate=110905\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWriteRuleTest, testing::ValuesIn(kWriteCases),
                         [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(ProfileWriteIntTest, WritesDecimalWithMinusSignAndNoPadding) {
    TempDir dir;
    const ProfileFile profile(dir.File("hiyomicho.ini"));
    // INT_MIN is spelled -2147483647 - 1 because 2147483648 does not fit in int.
    ASSERT_TRUE(profile.WriteProfileInt("Window", "Left", -2147483647 - 1));
    ASSERT_TRUE(profile.WriteProfileInt("Window", "Top", 0));
    ASSERT_TRUE(profile.WriteProfileInt("Window", "Right", 2147483647));
    ASSERT_TRUE(profile.WriteProfileInt("Window", "Bottom", 7));
    // The four keys, all new, follow the new header in the order they were written.
    EXPECT_EQ(ReadBytes(dir.File("hiyomicho.ini")),
              "[Window]\r\nLeft=-2147483648\r\nTop=0\r\nRight=2147483647\r\nBottom=7\r\n");
    EXPECT_EQ(profile.GetProfileInt("Window", "Left", 1), -2147483647 - 1);
}

TEST(ProfileWriteIntTest, TheClosingsSixWritesIntoAnLfFileLeaveOnlyLf) {
    TempDir dir;
    const std::string path = dir.File("hiyomicho.ini");
    WriteBytes(path, "; edited by hand\n[Window]\nLeft=100\nTop=100\n");
    const ProfileFile profile(path);
    // Left and Top are replaced in place, Right, Bottom and Show are added after Top, and [Info]
    // is appended, every line ending in LF like the file's first line.
    for (const char* key : {"Left", "Top", "Right", "Bottom", "Show"}) {
        ASSERT_TRUE(profile.WriteProfileInt("Window", key, 7));
    }
    ASSERT_TRUE(profile.WriteProfileString("Info", "Date", "110905"));
    EXPECT_EQ(ReadBytes(path),
              "; edited by hand\n[Window]\nLeft=7\nTop=7\nRight=7\nBottom=7\nShow=7\n[Info]\nDate=110905\n");
}

TEST(ProfileWriteIntTest, RefusesNamesAndValuesThatWouldBreakTheFile) {
    TempDir dir;
    const std::string path = dir.File("hiyomicho.ini");
    WriteBytes(path, "[Window]\r\nLeft=1\r\n");
    const ProfileFile profile(path);
    // After each refused write the file must be byte for byte as it was; a value carrying CR LF
    // would otherwise add a header line of its own.
    EXPECT_FALSE(profile.WriteProfileString("Window", "Left", "1\r\n[Evil]"));
    EXPECT_FALSE(profile.WriteProfileString("Window", "Le=ft", "1"));
    EXPECT_FALSE(profile.WriteProfileString("Win]dow", "Left", "1"));
    EXPECT_FALSE(profile.WriteProfileString("", "Left", "1"));
    EXPECT_FALSE(profile.WriteProfileString("Window", "", "1"));
    // The s suffix makes this a two-byte value ending in a zero byte; a plain literal would stop
    // at the zero and pass just "1".
    EXPECT_FALSE(profile.WriteProfileString("Window", "Left", "1\0"s));
    EXPECT_EQ(ReadBytes(path), "[Window]\r\nLeft=1\r\n");
}

} // namespace
