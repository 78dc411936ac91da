// The recovery file's names, its lock against other programs, its replacement and removal, what a
// start finds of ended programs, and the writer's thread.
#include "RecoveryFile.h"
#include "DayKey.h"
#include "RecoveryWriter.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file name, whether it has the shape of a recovery name, and whether it is fully valid, which
// also needs a real day and a proper id.
struct NameCase {
    const char* name;
    std::string fileName;
    bool recovery; // claims to be one
    bool wellFormed;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class RecoveryNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(RecoveryNameTest, ParsesOnlyARealDayAndAProperId) {
    const NameCase& c = GetParam();
    EXPECT_EQ(RecoveryName::LooksLikeRecovery(c.fileName), c.recovery);
    const std::optional<RecoveryName::Parts> parts = RecoveryName::Parse(c.fileName);
    // Parse must reject names that LooksLikeRecovery accepts when the date or the id is bad, as in
    // the february_30 and short_random rows.
    EXPECT_EQ(parts.has_value(), c.wellFormed);
    if (parts) {
        // A name that parses must be rebuilt exactly from its day key and instance id, so parsing
        // loses nothing.
        EXPECT_EQ(RecoveryName::Recovery(parts->dayKey, parts->instanceId), c.fileName);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecoveryNameTest,
    testing::Values(NameCase{"plain", "110905.unsaved-4711-k3x9qa", true, true},
                    NameCase{"leap_day_of_2000", "000229.unsaved-1-aaaaaa", true, true},
                    NameCase{"february_30", "110230.unsaved-1-aaaaaa", true, false},
                    NameCase{"month_13", "111305.unsaved-1-aaaaaa", true, false},
                    NameCase{"letters_in_key", "11o905.unsaved-1-aaaaaa", true, false},
                    NameCase{"short_random", "110905.unsaved-1-aaaaa", true, false},
                    NameCase{"no_pid", "110905.unsaved--aaaaaa", true, false},
                    NameCase{"upper_case_random", "110905.unsaved-1-AAAAAA", true, false},
                    NameCase{"day_file", "110905.txt", false, false},
                    NameCase{"kept", "110905.kept-1-aaaaaa", false, false},
                    NameCase{"hidden_temporary", ".110905.unsaved-1-aaaaaa", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyDateCase {
    const char* name;
    std::string key;
    // The year that the century of the two-digit key is chosen near.
    int nearYear;
    int year; // 0: no such day
};

void PrintTo(const KeyDateCase& c, std::ostream* out) {
    *out << c.name;
}

class DateOfDayKeyTest : public testing::TestWithParam<KeyDateCase> {};

TEST_P(DateOfDayKeyTest, TheNearestCenturyWhereTheDayExists) {
    const KeyDateCase& c = GetParam();
    int year = 0, month = 0, day = 0;
    // Returns true only for a real day. When there is no such day, year must still read 0
    // afterwards.
    EXPECT_EQ(NearestDateOfDayKey(c.key, c.nearYear, year, month, day), c.year != 0);
    EXPECT_EQ(year, c.year);
    if (c.year != 0) {
        // A found date must turn back into the same key.
        EXPECT_EQ(DayKeyFromDate(year, month, day), c.key);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DateOfDayKeyTest,
                         testing::Values(KeyDateCase{"same_century", "110905", 2026, 2011},
                                         KeyDateCase{"previous_century_nearer", "991231", 2026, 1999},
                                         KeyDateCase{"next_century_nearer", "010101", 2096, 2101},
                                         KeyDateCase{"leap_day_only_in_2000", "000229", 2026, 2000},
                                         KeyDateCase{"leap_day_skips_2100", "000229", 2090, 2000},
                                         KeyDateCase{"no_31st_of_april", "110431", 2026, 0},
                                         KeyDateCase{"month_zero", "110005", 2026, 0},
                                         KeyDateCase{"five_digits", "11090", 2026, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The names in directory that contain mark anywhere, in the order ListNames gives.
std::vector<std::string> Named(const std::string& directory, const std::string& mark) {
    std::vector<std::string> names;
    for (const std::string& name : ListNames(directory)) {
        if (name.find(mark) != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

TEST(RecoveryFileTest, WriteReplacesMovesWithTheDayAndRemoveLeavesNothing) {
    TemporaryDirectory dir;
    RecoveryFile file(dir.Path(), "7-abcdef");
    // The bytes, including a NUL and CRLF, must come back exactly. The length 5 keeps the NUL in
    // the string.
    ASSERT_TRUE(file.Write("110905", std::string("a\0b\r\n", 5)));
    EXPECT_EQ(ReadBytes(dir.File("110905.unsaved-7-abcdef")), std::string("a\0b\r\n", 5));
    ASSERT_TRUE(file.Write("110905", ""));
    EXPECT_EQ(ReadBytes(dir.File("110905.unsaved-7-abcdef")), "");
    // Writing under another day key moves the file. The old day's file is gone, and only the lock
    // file and the new one are left.
    ASSERT_TRUE(file.Write("110906", "next"));
    EXPECT_EQ(ListNames(dir.Path()),
              (std::vector<std::string>{".hiyomicho-7-abcdef.lock", "110906.unsaved-7-abcdef"}));
    EXPECT_EQ(file.DayKey(), "110906");
    // Remove takes away the lock file as well as the recovery file.
    file.Remove();
    EXPECT_TRUE(ListNames(dir.Path()).empty());
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // Keeps the setuid, setgid and sticky bits too. A failed stat gives 0, which fails any 0600
    // check.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The umask of the test, put back however the test ends.
class UmaskTest : public testing::TestWithParam<mode_t> {
protected:
    // umask returns the previous mask, which TearDown puts back.
    void SetUp() override { m_saved = ::umask(GetParam()); }
    void TearDown() override { ::umask(m_saved); }
    mode_t m_saved = 022;
};

// 0: everything open; 0277: not even the owner's write bit; 022 and 077: the usual ones.
TEST_P(UmaskTest, RecoveryLockAndKeptFilesAreTheOwnersAloneWhateverTheUmask) {
    TemporaryDirectory dir;
    {
        RecoveryFile file(dir.Path(), "7-abcdef");
        ASSERT_TRUE(file.Write("110905", "text"));
        ASSERT_TRUE(file.Write("110905", "text again")); // replaced through a temporary file
        // This checks the file made by the replacing write, not just the first one.
        EXPECT_EQ(ModeOf(dir.File("110905.unsaved-7-abcdef")), 0600u);
        EXPECT_EQ(ModeOf(dir.File(".hiyomicho-7-abcdef.lock")), 0600u);
    }
    // Left by an older program open to everyone: kept, the text is the owner's alone.
    WriteBytes(dir.File("110906.unsaved-8-abcdef"), "old");
    ::chmod(dir.File("110906.unsaved-8-abcdef").c_str(), 0644);
    // The instance-7 object ended without Remove, so its file is left beside instance 8's. Both
    // are found here and kept.
    for (const LeftRecovery& left : FindLeftRecoveries(dir.Path())) {
        // Keeping turns ".unsaved-" into ".kept-" with the same day and id. An empty name means
        // keeping failed.
        const std::string kept = KeepLeftRecovery(dir.Path(), left);
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(ModeOf(dir.File(kept)), 0600u) << kept;
    }
    EXPECT_EQ(ReadBytes(dir.File("110905.kept-7-abcdef")), "text again");
    EXPECT_EQ(ReadBytes(dir.File("110906.kept-8-abcdef")), "old");
}

INSTANTIATE_TEST_SUITE_P(Umasks, UmaskTest,
                         testing::Values(mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0277}));

TEST(RecoveryFileTest, UnwritableFolderFailsQuietly) {
    TemporaryDirectory dir;
    const std::string missing = dir.File("gone");
    // The folder doesn't exist, so no write can succeed. Remove afterwards must not fail or create
    // anything.
    RecoveryFile file(missing);
    EXPECT_FALSE(file.Write("110905", "text"));
    file.Remove();
    EXPECT_TRUE(ListNames(dir.Path()).empty());
}

TEST(RecoveryFileTest, FileOfARunningProgramIsNotFoundAndAnEndedOnesIsFoundOnce) {
    TemporaryDirectory dir;
    // Held by pointer so the object can be destroyed partway through without Remove.
    auto running = std::make_unique<RecoveryFile>(dir.Path());
    ASSERT_TRUE(running->Write("110905", "still typing"));
    // While the object lives its lock is held, so its own file is not offered.
    EXPECT_TRUE(FindLeftRecoveries(dir.Path()).empty());

    running.reset(); // ended without removing: as after a kill
    // The lock went with the object but the file stayed, so exactly one left file is found.
    std::vector<LeftRecovery> first = FindLeftRecoveries(dir.Path());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].dayKey, "110905");
    EXPECT_EQ(first[0].problem, LeftRecovery::Problem::None);
    EXPECT_EQ(ReadLeftRecovery(dir.Path(), first[0]), "still typing");
    // Another start at the same moment: the first one handles it.
    EXPECT_TRUE(FindLeftRecoveries(dir.Path()).empty());
}

TEST(RecoveryFileTest, LockHeldByAnotherProcessKeepsItsFileFromBeingFound) {
    TemporaryDirectory dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child writes and holds the lock. The pipe keeps the parent from searching before the
    // write is done.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        RecoveryFile file(dir.Path());
        file.Write("110905", "child's");
        (void)!::write(ready[1], "x", 1);
        ::pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // The result is saved and the child is killed before any expectation runs, so the child never
    // outlives a failure.
    const bool foundWhileRunning = !FindLeftRecoveries(dir.Path()).empty();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_FALSE(foundWhileRunning);
    // Once the process is gone its lock is gone too, and the file is found.
    EXPECT_EQ(FindLeftRecoveries(dir.Path()).size(), 1u);
}

TEST(RecoveryFileTest, FoundNewestFirstWithUnreadableOnesMarked) {
    TemporaryDirectory dir;
    WriteBytes(dir.File("110901.unsaved-1-aaaaaa"), "old");
    WriteBytes(dir.File("110902.unsaved-2-aaaaaa"), "new");
    // Month 99 makes the name unparsable, so it is reported as BadName, not skipped.
    WriteBytes(dir.File("119999.unsaved-3-aaaaaa"), "bad day");
    ::mkdir(dir.File("110903.unsaved-4-aaaaaa").c_str(), 0755);
    ::symlink("110902.unsaved-2-aaaaaa", dir.File("110904.unsaved-5-aaaaaa").c_str());
    // Gives the first file a much older modification time. Entries come newest first, so it must
    // be last.
    const timespec older[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, dir.File("110901.unsaved-1-aaaaaa").c_str(), older, 0);

    const std::vector<LeftRecovery> found = FindLeftRecoveries(dir.Path());
    std::vector<std::pair<std::string, LeftRecovery::Problem>> seen;
    for (const LeftRecovery& left : found) {
        seen.emplace_back(left.name, left.problem);
    }
    using P = LeftRecovery::Problem;
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.back(), std::make_pair(std::string("110901.unsaved-1-aaaaaa"), P::None));
    EXPECT_NE(std::find(seen.begin(), seen.end(),
                        std::make_pair(std::string("119999.unsaved-3-aaaaaa"), P::BadName)),
              seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(),
                        std::make_pair(std::string("110903.unsaved-4-aaaaaa"), P::NotAFile)),
              seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(),
                        std::make_pair(std::string("110904.unsaved-5-aaaaaa"), P::NotAFile)),
              seen.end());
}

TEST(RecoveryFileTest, KeptNameNeverReplacesAnEarlierKeptText) {
    TemporaryDirectory dir;
    WriteBytes(dir.File("110905.kept-1-aaaaaa"), "kept before");
    WriteBytes(dir.File("110905.unsaved-1-aaaaaa"), "declined");
    {
        const std::vector<LeftRecovery> found = FindLeftRecoveries(dir.Path());
        ASSERT_EQ(found.size(), 1u);
        // The plain kept name is taken, so the text goes to the same name with "-1" added. The
        // earlier text is left as it was.
        EXPECT_EQ(KeepLeftRecovery(dir.Path(), found[0]), "110905.kept-1-aaaaaa-1");
    }
    EXPECT_EQ(ReadBytes(dir.File("110905.kept-1-aaaaaa")), "kept before");
    EXPECT_EQ(ReadBytes(dir.File("110905.kept-1-aaaaaa-1")), "declined");
    // The ended program's lock file went with its last recovery file.
    EXPECT_EQ(ListNames(dir.Path()),
              (std::vector<std::string>{"110905.kept-1-aaaaaa", "110905.kept-1-aaaaaa-1"}));
}

TEST(RecoveryFileTest, AdoptedFileBecomesTheProgramsOwn) {
    TemporaryDirectory dir;
    WriteBytes(dir.File("110905.unsaved-1-aaaaaa"), "recovered");
    RecoveryFile own(dir.Path(), "2-bbbbbb");
    {
        const std::vector<LeftRecovery> found = FindLeftRecoveries(dir.Path());
        ASSERT_EQ(found.size(), 1u);
        // Adopt renames the found file to this program's own id.
        ASSERT_TRUE(own.Adopt(found[0].name, found[0].dayKey));
    }
    EXPECT_EQ(ListNames(dir.Path()),
              (std::vector<std::string>{".hiyomicho-2-bbbbbb.lock", "110905.unsaved-2-bbbbbb"}));
    EXPECT_EQ(ReadBytes(dir.File("110905.unsaved-2-bbbbbb")), "recovered");
    // The adopted file now sits behind this program's live lock, so it is not offered again.
    EXPECT_TRUE(FindLeftRecoveries(dir.Path()).empty());
    own.Remove();
    EXPECT_TRUE(ListNames(dir.Path()).empty());
}

// What the day file held when the text was begun travels with the recovery file (in its lock file)
// and through an adoption, so that a restore can tell a day file saved over since.
TEST(RecoveryFileTest, TheBaseOfTheTextIsFoundWithItAndKeptThroughAnAdoption) {
    TemporaryDirectory dir;
    {
        RecoveryFile file(dir.Path(), "1-aaaaaa");
        // The first write, for 110904, is replaced by the 110905 write. Only one file is found,
        // with the later base.
        ASSERT_TRUE(file.Write("110904", "other day", RecoveryBase::Of("x")));
        ASSERT_TRUE(file.Write("110905", "typed", RecoveryBase::Of("as begun")));
    } // killed: the lock goes with the process, the files stay
    std::vector<LeftRecovery> found = FindLeftRecoveries(dir.Path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].base.Matches(std::string("as begun")));
    EXPECT_FALSE(found[0].base.Matches(std::string("saved since")));
    // A base taken from an existing day file doesn't match a day file that no longer exists.
    EXPECT_FALSE(found[0].base.Matches(std::nullopt));

    auto adopter = std::make_unique<RecoveryFile>(dir.Path(), "2-bbbbbb");
    // The base is passed on, so it survives the adopter's own end.
    ASSERT_TRUE(adopter->Adopt(found[0].name, found[0].dayKey, found[0].base));
    found.clear();
    adopter.reset(); // killed in turn before a save
    found = FindLeftRecoveries(dir.Path());
    ASSERT_EQ(found.size(), 1u);
    // The left file now carries the adopter's id.
    EXPECT_EQ(found[0].name, "110905.unsaved-2-bbbbbb");
    EXPECT_TRUE(found[0].base.Matches(std::string("as begun")));
}

// A stored base line, the day key it is read for, the day file now (nullopt when there is none),
// and whether they must match.
struct BaseCase {
    const char* name;
    std::string line;
    std::string dayKey;
    std::optional<std::string> dayFile;
    bool matches;
};
void PrintTo(const BaseCase& c, std::ostream* out) {
    *out << c.name;
}
class RecoveryBaseTest : public testing::TestWithParam<BaseCase> {};

TEST_P(RecoveryBaseTest, OnlyAWholeLineOfTheSameDayMatchesTheSameBytes) {
    const BaseCase& c = GetParam();
    EXPECT_EQ(RecoveryBase::Parse(c.line, c.dayKey).Matches(c.dayFile), c.matches);
}

// Real lines built the way the writer builds them. Both are made at static initialization, before
// any case runs.
const std::string kBeganLine = RecoveryBase::Of("began").Line("110905");
const std::string kEmptyLine = RecoveryBase::Of("").Line("110905");

INSTANTIATE_TEST_SUITE_P(
    Lines, RecoveryBaseTest,
    testing::Values(BaseCase{"same_bytes", kBeganLine, "110905", "began", true},
                    BaseCase{"other_bytes_same_size", kBeganLine, "110905", "begin", false},
                    BaseCase{"other_size", kBeganLine, "110905", "began!", false},
                    BaseCase{"no_file_now", kBeganLine, "110905", std::nullopt, false},
                    BaseCase{"no_file_then_and_now", kEmptyLine, "110905", std::nullopt, true},
                    BaseCase{"no_file_then_empty_now", kEmptyLine, "110905", "", true},
                    BaseCase{"another_day", kBeganLine, "110906", "began", false},
                    BaseCase{"cut_short", kBeganLine.substr(0, 12), "110905", "began", false},
                    BaseCase{"none", "", "110905", "", false},
                    BaseCase{"garbage", "110905 x y", "110905", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecoveryWriterTest, LatestJobWinsAndATextEqualToTheSavedOneRemovesTheFile) {
    TemporaryDirectory dir;
    RecoveryFile file(dir.Path(), "3-cccccc");
    RecoveryWriter writer(file);
    const auto saved = std::make_shared<const std::string>("saved");
    for (int i = 0; i < 50; ++i) {
        // Fifty quick jobs for the same day. Each text is built by a function, and only the last
        // one must end up on disk.
        writer.Post({"110905", [i] { return "text " + std::to_string(i); }, saved, {}});
    }
    writer.Wait();
    EXPECT_EQ(ReadBytes(dir.File("110905.unsaved-3-cccccc")), "text 49");
    // A text equal to the saved one removes the recovery file rather than writing it.
    writer.Post({"110905", [] { return std::string("saved"); }, saved, {}});
    writer.Wait();
    // Only "unsaved" names are checked, because the lock file may remain.
    EXPECT_TRUE(Named(dir.Path(), "unsaved").empty());
    writer.Post({"110905", [] { return std::string("again"); }, saved, {}});
    // A removal posted after a write wins: even the lock file is gone.
    writer.PostRemoval();
    writer.Wait();
    EXPECT_TRUE(ListNames(dir.Path()).empty());
}

} // namespace
