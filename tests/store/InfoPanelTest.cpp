/*
 * Checks the info panel's two label helpers and its count of day files. SizeLabel and CountLabel
 * are compared byte for byte with fixed Japanese text, then the number, then a unit. CountDayFiles
 * is run on temporary directories built for each case from plain files, directories and symlinks,
 * and on paths that can't be listed, to pin down which entries it counts.
 */
#include "InfoPanel.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(InfoPanelLabelTest, SizeLabelIsByteExact) {
    // The expected label is spelled as escaped UTF-8 bytes, so this check holds whatever encoding
    // the source is read in. The literal checks below must give the same bytes.
    EXPECT_EQ(InfoPanel::SizeLabel(0),
              "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x82\xB5\xE3\x82\xA4"
              "\xE3\x82\xBA\xEF\xBC\x9A 0 byte");
    EXPECT_EQ(InfoPanel::SizeLabel(0), "ファイルサイズ： 0 byte");
    EXPECT_EQ(InfoPanel::SizeLabel(7), "ファイルサイズ： 7 byte");
    // The number is written out in full with no digit grouping, and the unit stays singular.
    EXPECT_EQ(InfoPanel::SizeLabel(1234567), "ファイルサイズ： 1234567 byte");
}

TEST(InfoPanelLabelTest, CountLabelIsByteExact) {
    EXPECT_EQ(InfoPanel::CountLabel(3), "\xE6\x97\xA5\xE8\xA8\x98\xE6\x95\xB0\xEF\xBC\x9A 3 file");
    EXPECT_EQ(InfoPanel::CountLabel(0), "日記数： 0 file");
    // The unit is "file" for 0, 3 and 10000 alike.
    EXPECT_EQ(InfoPanel::CountLabel(10000), "日記数： 10000 file");
}

// One row: files and directories to create, and the count expected.
struct CountCase {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> directories;
    // What CountDayFiles must return once every listed file and directory exists.
    std::size_t count;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

class InfoPanelCountTest : public testing::TestWithParam<CountCase> {};

// Files are written first, each holding one byte. Then the directories are made, and a failed
// mkdir ends the case before anything is counted.
TEST_P(InfoPanelCountTest, CountsTxtEntriesThatAreNotDirectoriesExceptReadme) {
    TemporaryDirectory dir;
    for (const std::string& f : GetParam().files)
        WriteBytes(dir.File(f), "x");
    for (const std::string& d : GetParam().directories)
        ASSERT_EQ(::mkdir(dir.File(d).c_str(), 0755), 0);
    EXPECT_EQ(InfoPanel::CountDayFiles(dir.Path()), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Directories, InfoPanelCountTest,
    testing::Values(
        CountCase{"Empty", {}, {}, 0},
        CountCase{"NoTxtEntry", {"110905.dat", "txt", ".txt.bak", "a.tx"}, {}, 0},
        CountCase{"DayFilesNotesAndReadme", {"110905.txt", "110906.txt", "readme.txt", "notes.txt"}, {}, 3},
        CountCase{"ReadmeInOtherCaseCounts", {"README.TXT", "Readme.txt", "readme.TXT"}, {}, 3},
        CountCase{"EndingInAnyCaseCounts", {"a.TXT", "b.Txt", "c.tXt"}, {}, 3},
        CountCase{"DirectoriesAreNotCounted", {"110905.txt"}, {"110907.txt", "readme.txt", "X.TXT"}, 1},
        CountCase{"HiddenFilesCount", {".x.txt", ".txt"}, {}, 2}),
    [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

TEST(InfoPanelCountLinkTest, LinkToADirectoryIsADirectoryOtherLinksAreEntries) {
    TemporaryDirectory dir;
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
    WriteBytes(dir.File("110905.txt"), "x");
    ASSERT_EQ(::symlink("sub", dir.File("dir-link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("110905.txt", dir.File("file-link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dir.File("dangling.txt").c_str()), 0);
    // Counted: 110905.txt, file-link.txt and dangling.txt, a link to nothing. dir-link.txt
    // resolves to a directory and "sub" has no .txt ending, which gives 3.
    EXPECT_EQ(InfoPanel::CountDayFiles(dir.Path()), 3u);
}

TEST(InfoPanelCountLinkTest, DirectoryThatCannotBeListedCountsZero) {
    TemporaryDirectory dir;
    WriteBytes(dir.File("110905.txt"), "x");
    // A missing path, a regular file and an empty path all give 0, not a failure.
    EXPECT_EQ(InfoPanel::CountDayFiles(dir.File("missing")), 0u);
    EXPECT_EQ(InfoPanel::CountDayFiles(dir.File("110905.txt")), 0u); // a file, not a directory
    EXPECT_EQ(InfoPanel::CountDayFiles(""), 0u);
}

TEST(InfoPanelCountLinkTest, ManyEntries) {
    TemporaryDirectory dir;
    for (int i = 0; i < 1500; ++i)
        WriteBytes(dir.File(std::to_string(100000 + i) + (i % 3 == 0 ? ".txt" : ".dat")), "");
    EXPECT_EQ(InfoPanel::CountDayFiles(dir.Path()), 500u);
}

} // namespace
