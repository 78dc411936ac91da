// Reading integers and strings from the settings file, including files written by hand.
#include "ProfileFile.h"
#include "TempDir.h"

#include <climits>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace std::string_literals;

// No case parses to 77, so a result of 77 can only be the default.
constexpr int kDefault = 77;

struct IntCase {
    const char* name;
    std::string file; // content of hiyomicho.ini; "<none>" for no file at all
    int expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const IntCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileIntReadTest : public testing::TestWithParam<IntCase> {};

TEST_P(ProfileIntReadTest, ReadsByTheIntegerRule) {
    TempDir dir;
    const IntCase& c = GetParam();
    // Without this write, the fresh TempDir leaves the path absent.
    if (c.file != "<none>") {
        WriteBytes(dir.File("hiyomicho.ini"), c.file);
    }
    const ProfileFile profile(dir.File("hiyomicho.ini"));
    EXPECT_EQ(profile.GetProfileInt("Window", "Left", kDefault), c.expected);
}

std::string Left(const std::string& value) {
    return "[Window]\r\nLeft=" + value + "\r\n";
}

// Together the cases fix the rule. Leading blanks and tabs are skipped, then an optional sign and
// decimal digits up to the first other byte; no digit gives 0. The default applies only to an
// empty or all-blank value or a missing entry. Results clamp to the int range, and 0x is not read
// as hex. Names match without case, and only the first key and first section count. The s suffix
// keeps the embedded zero byte that a plain literal would cut off.
const IntCase kIntCases[] = {
    {"Plain", Left("42"), 42},
    {"LeadingBlanks", Left(" 42"), 42},
    {"LeadingTab", "[Window]\r\nLeft=\t 42\r\n", 42},
    {"Negative", Left("-7"), -7},
    {"PlusSign", Left("+5"), 5},
    {"StopsAtFirstNonDigit", Left("12abc"), 12},
    {"BlankInsideNumber", Left("1 2"), 1},
    {"HexPrefixReadsLeadingZero", Left("0x10"), 0},
    {"NoDigitsIsZero", Left("abc"), 0},
    {"SignAloneIsZero", Left("-"), 0},
    {"NegativeZero", Left("  -0"), 0},
    {"EmptyValueIsDefault", Left(""), kDefault},
    {"BlanksOnlyIsDefault", Left("   "), kDefault},
    {"MissingKeyIsDefault", "[Window]\r\nTop=5\r\n", kDefault},
    {"MissingSectionIsDefault", "[Info]\r\nLeft=5\r\n", kDefault},
    {"KeyOutsideAnySectionIsDefault", "Left=5\r\n", kDefault},
    {"MissingFileIsDefault", "<none>", kDefault},
    {"EmptyFileIsDefault", "", kDefault},
    {"IntMax", Left("2147483647"), INT_MAX},
    {"IntMin", Left("-2147483648"), INT_MIN},
    {"BeyondIntMaxClamps", Left("2147483648"), INT_MAX},
    {"FarBeyondIntMaxClamps", Left("99999999999999999999999999999999"), INT_MAX},
    {"BeyondIntMinClamps", Left("-99999999999999999999999999999999"), INT_MIN},
    {"LeadingZeros", Left("000000000000000000000000000012"), 12},
    {"CaseInsensitiveNames", "[wINDOW]\r\nlEFT=9\r\n", 9},
    {"BlanksAroundNamesAndEquals", "  [ Window ]  \r\n  Left  =  8  \r\n", 8},
    {"LfOnlyLines", "[Window]\nTop=1\nLeft=6\n", 6},
    {"NoFinalLineEnd", "[Window]\r\nLeft=31", 31},
    {"BlankLinesAnywhere", "\r\n\r\n[Window]\r\n\r\n\r\nLeft=4\r\n\r\n", 4},
    {"CommentedOutKeyIgnored", "[Window]\r\n;Left=1\r\nLeft=2\r\n", 2},
    {"ByteOrderMark", "\xEF\xBB\xBF[Window]\r\nLeft=3\r\n", 3},
    {"FirstOfDuplicateKeys", "[Window]\r\nLeft=1\r\nLeft=2\r\n", 1},
    {"FirstOfDuplicateSections", "[Window]\r\nTop=0\r\n[Window]\r\nLeft=2\r\n", kDefault},
    {"SectionEndsAtNextHeader", "[Window]\r\n[Other]\r\nLeft=5\r\n", kDefault},
    {"ZeroByteInValue", "[Window]\r\nLeft=12\0xyz\r\n"s, 12},
    {"CrCrLfLineEnd", "[Window]\r\r\nLeft=13\r\r\n", 13},
    {"CommentAfterHeader", "[Window] ; where the window was\r\nLeft=14\r\n", 14},
};

// Test names may hold only letters, digits and underscores, which every name in the table does.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileIntReadTest, testing::ValuesIn(kIntCases),
                         [](const testing::TestParamInfo<IntCase>& info) { return info.param.name; });

TEST(ProfileStringReadTest, ValueAsStoredWithSurroundingBlanksRemoved) {
    TempDir dir;
    WriteBytes(dir.File("hiyomicho.ini"), "[Info]\r\nDate=  110905 x  \r\nEmpty=\r\n");
    const ProfileFile profile(dir.File("hiyomicho.ini"));
    std::string value = "stale";
    // A lowercase section and an uppercase key still find the entry; the blank inside the value is
    // kept and only the surrounding ones are removed.
    ASSERT_TRUE(profile.GetProfileString("info", "DATE", value));
    EXPECT_EQ(value, "110905 x");
    // A key with an empty value counts as found, unlike a missing key.
    ASSERT_TRUE(profile.GetProfileString("Info", "Empty", value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(profile.GetProfileString("Info", "Missing", value));
    EXPECT_EQ(value, "");
}

TEST(ProfileStringReadTest, DirectoryInPlaceOfTheFileReadsAsMissing) {
    TempDir dir;
    // A directory at the path counts as no file: the integer default, and false for the string.
    std::filesystem::create_directory(dir.File("hiyomicho.ini"));
    const ProfileFile profile(dir.File("hiyomicho.ini"));
    EXPECT_EQ(profile.GetProfileInt("Window", "Show", 1), 1);
    std::string value;
    EXPECT_FALSE(profile.GetProfileString("Info", "Date", value));
}

} // namespace
