// Copies of a day's text: which names belong to a day, and the saves and removals that keep what
// another program wrote into a day file since the window showed it.
#include "DayCopy.h"
#include "DayFileStore.h"
#include "DayKeyDate.h"
#include "FileException.h"
#include "InfoPanel.h"
#include "StoreTestSupport.h"
#include "WrittenDays.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

struct NameCase {
    const char* name;
    std::optional<int> day;
};

// Every accepted name begins with the six-digit key, and the expected day is that key as a number;
// for example "991231 (...)" gives 991231. The rejected rows keep the key but change one thing:
// the day file itself, an unsaved suffix, an impossible month, a cut timestamp, an added or
// missing ".txt", free text, or a five-digit key.
TEST(DayCopyNames, EachKindBelongsToItsDayAndNothingElseDoes) {
    const NameCase cases[] = {
        {"110905.outside-20261213-041500", 110905},
        {"110905.outside-20261213-041500-3", 110905},
        {"110905.kept-4711-k3x9qa", 110905},
        {"110905.kept-4711-k3x9qa-2", 110905},
        {"110905.sync-conflict-20261213-041500-ABCDEFG.txt", 110905},
        {"110905 (conflicted copy 2026-12-13 041500).txt", 110905},
        {"991231 (Taro's conflicted copy 2026-12-13).txt", 991231},
        {"110905.txt", std::nullopt}, // the day file itself
        {"110905.unsaved-4711-k3x9qa", std::nullopt},
        {"111305.outside-20261213-041500", std::nullopt}, // no month 13
        {"110905.outside-2026", std::nullopt},
        {"110905.outside-20261213-041500.txt", std::nullopt},
        {"110905.sync-conflict-20261213-041500-ABCDEFG", std::nullopt}, // not the day file's kind
        {"110905.sync-conflict-garbage.txt", std::nullopt},
        {"110905 (copy).txt", std::nullopt},
        {"11090.outside-20261213-041500", std::nullopt},
        {"readme.txt", std::nullopt},
    };
    for (const NameCase& c : cases) {
        // The name is streamed on failure so the failing row can be told apart.
        EXPECT_EQ(DayCopy::DayOfCopy(c.name), c.day) << c.name;
    }
}

// Two outside names are made for the same day and second, the second with 1 as an extra argument.
// They must differ, or a second copy in the same second would take the first one's name.
TEST(DayCopyNames, OutsideNamesBelongToTheirDayButAreNeitherCountedNorMarked) {
    const std::string names[] = {DayCopy::OutsideName("110905", 1781323200),
                                 DayCopy::OutsideName("110905", 1781323200, 1)};
    EXPECT_NE(names[0], names[1]);
    TemporaryDirectory dir;
    for (const std::string& name : names) {
        EXPECT_EQ(DayCopy::DayOfCopy(name), 110905) << name;
        // DayKeyNumberOfFileName rejects these names, so a folder holding only such copies counts
        // no day files, and 2011-09-05 is not listed as written.
        EXPECT_FALSE(DayKeyNumberOfFileName(name)) << name;
        WriteBytes(dir.File(name), "text");
    }
    EXPECT_EQ(InfoPanel::CountDayFiles(dir.Path()), 0u);
    EXPECT_FALSE(WrittenDays::List(dir.Path(), 2011).Has(2011, 9, 5));
}

// CopiesIn collects, in ListNames order, the names that DayOfCopy accepts. It is compared directly
// with GuardedSave::kept, so the order in which the store reports copies must match.
std::vector<std::string> CopiesIn(const std::string& directory) {
    std::vector<std::string> copies;
    for (const std::string& name : ListNames(directory)) {
        if (DayCopy::DayOfCopy(name))
            copies.push_back(name);
    }
    return copies;
}

// SaveCase describes one save. written and outsideWins are the expected flags in the result;
// keptCopy is the content of the single expected copy, or nullopt when no copy may appear.
struct SaveCase {
    const char* what;
    std::optional<std::string> shown; // what the window last loaded or saved
    // nullopt means there is no day file before the save.
    std::optional<std::string> onDisk;
    std::string saved; // what the window saves
    bool written;
    bool outsideWins;
    std::optional<std::string> keptCopy;
    std::optional<std::string> after; // the day file afterwards
    bool unseen = false;              // the file's present text was never shown (SaveOverUnseen)
};

// PrintTo makes gtest print the case's label instead of the struct's raw bytes.
void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.what;
}

class GuardedSaveTest : public testing::TestWithParam<SaveCase> {};

TEST_P(GuardedSaveTest, OutsideTextIsNeverLost) {
    const SaveCase& c = GetParam();
    TemporaryDirectory dir;
    const DayFileStore store(dir.Path());
    if (c.onDisk)
        WriteBytes(dir.File("110905.txt"), *c.onDisk);
    // The stat is taken before the save so that an untouched file can be checked for the same
    // inode and mtime. When there is no file, stat fails and before stays zeroed; the later
    // comparison runs only when onDisk was set.
    struct stat before {};
    ::stat(dir.File("110905.txt").c_str(), &before);

    // Rows marked unseen go through SaveOverUnseen, which takes no shown text. The others pass
    // shown, where nullopt means the window had shown no file.
    const DayFileStore::GuardedSave result = c.unseen ? store.SaveOverUnseen("110905.txt", c.saved)
                                                      : store.SaveOver("110905.txt", c.saved, c.shown);

    EXPECT_EQ(result.written, c.written);
    EXPECT_EQ(result.outsideWins, c.outsideWins);
    EXPECT_EQ(store.Peek("110905.txt"), c.after);
    const std::vector<std::string> copies = CopiesIn(dir.Path());
    EXPECT_EQ(result.kept, copies);
    if (c.keptCopy) {
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadBytes(dir.File(copies[0])), *c.keptCopy);
    } else {
        EXPECT_TRUE(copies.empty());
    }
    if (!c.written && c.onDisk) { // left as it was: the same file, not a rewrite of it
        struct stat after {};
        ::stat(dir.File("110905.txt").c_str(), &after);
        // A rewrite of the same bytes would change the modification time, and replacing the file
        // under its name would change the inode, so both must be unchanged.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    // Nothing else is left behind: no temporary file, no copy of the window's own text.
    EXPECT_EQ(ListNames(dir.Path()).size(), copies.size() + (c.after ? 1u : 0u));
}

const std::string kMine = "\x82\xA0 mine";
const std::string kTheirs = "\x82\xA2 theirs";
const std::string kOld = "old";

// Reading one row: in ChangedOutsideAndEditedKeepsTheOutsideTextFirst the window showed kOld, the
// disk holds kTheirs, and kMine is saved. The result is written, outsideWins is false, one copy
// holds kTheirs, and the day file ends as kMine. When the saved text equals the shown text and the
// disk differs, outsideWins is true, and nothing is written or kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedSaveTest,
    testing::Values(
        SaveCase{"UnchangedFileEditedIsWritten", kOld, kOld, kMine, true, false, std::nullopt, kMine},
        SaveCase{"UnseenFileIsKeptFirst", std::nullopt, kOld, kMine, true, false, kOld, kMine, true},
        SaveCase{"UnseenFileEmptiedIsKeptFirst", std::nullopt, kTheirs, "", true, false, kTheirs, "", true},
        SaveCase{"UnseenFileHoldingTheTextIsNotRewritten", std::nullopt, kMine, kMine, false, false,
                 std::nullopt, kMine, true},
        SaveCase{"UnseenWithoutAFileGetsOne", std::nullopt, std::nullopt, kMine, true, false, std::nullopt,
                 kMine, true},
        SaveCase{"NoFileYetGetsOne", std::nullopt, std::nullopt, "", true, false, std::nullopt, ""},
        SaveCase{"EqualBytesAreNotRewritten", kOld, kOld, kOld, false, false, std::nullopt, kOld},
        SaveCase{"OutsideTextEqualToTheEditIsNotRewrittenNorKept", kOld, kMine, kMine, false, false,
                 std::nullopt, kMine},
        SaveCase{"ChangedOutsideAndEditedKeepsTheOutsideTextFirst", kOld, kTheirs, kMine, true, false,
                 kTheirs, kMine},
        SaveCase{"AppearedOutsideAndEditedKeepsIt", std::nullopt, kTheirs, kMine, true, false, kTheirs,
                 kMine},
        SaveCase{"VanishedOutsideAndEditedIsWrittenAgain", kOld, std::nullopt, kMine, true, false,
                 std::nullopt, kMine},
        SaveCase{"ChangedOutsideWithoutAnEditLeavesTheNewerFile", kOld, kTheirs, kOld, false, true,
                 std::nullopt, kTheirs},
        SaveCase{"AppearedOutsideWithoutAnEditLeavesIt", std::nullopt, kTheirs, "", false, true, std::nullopt,
                 kTheirs},
        SaveCase{"VanishedOutsideWithoutAnEditStaysGone", kOld, std::nullopt, kOld, false, true, std::nullopt,
                 std::nullopt}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.what); });

// Both bytes equal to the disk (kOld) and different bytes (kMine) must be refused with
// accessDenied. The equal-bytes path is therefore not taken for a read-only file, and no copy or
// temporary file is left behind.
TEST(GuardedSave, ReadOnlyDayFileIsAccessDeniedEvenForEqualBytes) {
    TemporaryDirectory dir;
    const DayFileStore store(dir.Path());
    WriteBytes(dir.File("110905.txt"), kOld);
    ::chmod(dir.File("110905.txt").c_str(), 0444);
    for (const std::string& bytes : {kOld, kMine}) {
        try {
            store.SaveOver("110905.txt", bytes, kOld);
            ADD_FAILURE() << "saved over a read-only file: " << bytes;
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::accessDenied);
        }
    }
    EXPECT_EQ(ReadBytes(dir.File("110905.txt")), kOld);
    EXPECT_EQ(ListNames(dir.Path()), std::vector<std::string>{"110905.txt"});
}

// RemoveKeeping returns "" when the file still holds the shown text, and it removes the file.
// Otherwise it returns the name of a copy holding the outside text, and the day file is gone as
// well.
TEST(GuardedSave, RemovalKeepsTextChangedOutsideAndOnlyThat) {
    TemporaryDirectory dir;
    const DayFileStore store(dir.Path());
    WriteBytes(dir.File("110905.txt"), kOld);
    EXPECT_EQ(store.RemoveKeeping("110905.txt", kOld), "");
    EXPECT_TRUE(ListNames(dir.Path()).empty());

    WriteBytes(dir.File("110905.txt"), kTheirs);
    const std::string copy = store.RemoveKeeping("110905.txt", kOld);
    EXPECT_EQ(ListNames(dir.Path()), std::vector<std::string>{copy});
    EXPECT_EQ(DayCopy::DayOfCopy(copy), 110905);
    EXPECT_EQ(ReadBytes(dir.File(copy)), kTheirs);

    // A second keeping of the same day at the same second takes another name.
    WriteBytes(dir.File("110905.txt"), kMine);
    // A shown text of nullopt means the window showed nothing, so the present text is kept too,
    // under a name other than the first copy's.
    const std::string second = store.RemoveKeeping("110905.txt", std::nullopt);
    EXPECT_NE(second, copy);
    EXPECT_EQ(ReadBytes(dir.File(second)), kMine);
    EXPECT_EQ(ReadBytes(dir.File(copy)), kTheirs);
}

TEST(GuardedSave, CopiesAreNeverWrittenOver) {
    TemporaryDirectory dir;
    const DayFileStore store(dir.Path());
    // Every name a keeping may take in the next seconds is there already.
    const std::time_t now = std::time(nullptr);
    // The five seconds of names already taken cover the time the save takes. The kept copy must
    // land on some other name, and each earlier file keeps "earlier".
    for (std::time_t t = now; t < now + 5; ++t)
        WriteBytes(dir.File(DayCopy::OutsideName("110905", t)), "earlier");
    WriteBytes(dir.File("110905.txt"), kTheirs);
    const DayFileStore::GuardedSave result = store.SaveOver("110905.txt", kMine, kOld);
    ASSERT_EQ(result.kept.size(), 1u);
    EXPECT_EQ(ReadBytes(dir.File(result.kept[0])), kTheirs);
    for (std::time_t t = now; t < now + 5; ++t)
        EXPECT_EQ(ReadBytes(dir.File(DayCopy::OutsideName("110905", t))), "earlier");
}

} // namespace
