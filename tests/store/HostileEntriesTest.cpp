// A synced diary folder is untrusted input: whatever a sync peer puts under a day file's or a copy's
// name (a link inside or outside, a link to nowhere, a FIFO, a socket, a directory, a sparse file of
// a terabyte, a name that is no UTF-8 or holds line breaks and control bytes) goes through every
// reader of the folder without a hang, a crash, a read outside the folder or a write anywhere.
#include "DayFileStore.h"
#include "DayRange.h"
#include "DaySearch.h"
#include "DiaryEntry.h"
#include "FileException.h"
#include "InfoPanel.h"
#include "StoreTestSupport.h"
#include "WrittenDays.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr const char* kDay = "261213.txt";
constexpr const char* kConflict = "261213.sync-conflict-20261213-041500-EVILDEV.txt";
const std::string kOutsideText = "outside SECRET text";
const std::string kInsideText = "inside SECRET text";

// What each reader does with the entry.
enum class Load { Reads, Denied, TooLarge, NotADay };

struct HostileCase {
    const char* label;
    std::string name;                                  // the entry in the diary folder
    std::function<void(const std::string& path)> make; // makes it there
    Load load;                                         // DayFileStore::Load and Peek
    bool found;                                        // the search finds "SECRET" in it
    bool skippedBySearch;                              // counted as unreadable by the search
    bool marked;                                       // bold in the calendar (day files only)
    std::size_t counted;                               // the 日記数 count
    bool exported;                                     // in a range
    bool skippedByExport;                              // named as skipped by a range
};

void Link(const std::string& target, const std::string& path) {
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

void MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

void MakeSparse(const std::string& path) {
    WriteBytes(path, "SECRET");
    ASSERT_EQ(::truncate(path.c_str(), std::int64_t{1} << 40), 0); // 1 TB, no block of it on disk
}

const std::string kBadUtf8Copy = "261213.sync-conflict-20261213-041500-\xFF\xFE\x80.txt";
const std::string kControlCopy = "261213 (a\nb\x01\x1b conflicted copy 2026-12-13).txt";

std::vector<HostileCase> Cases() {
    auto writeInside = [](const std::string& path) { WriteBytes(path, kInsideText); };
    return {
        {"link_inside_day", kDay, [](const std::string& p) { Link("inner/real", p); }, Load::Reads, true,
         false, true, 1, true, false},
        {"link_outside_day", kDay, [](const std::string& p) { Link("../outside/secret", p); }, Load::Denied,
         false, true, false, 1, false, true},
        {"absolute_link_outside_day", kDay,
         [](const std::string& p) { Link(p.substr(0, p.rfind("/diary/")) + "/outside/secret", p); },
         Load::Denied, false, true, false, 1, false, true},
        {"dangling_link_day", kDay, [](const std::string& p) { Link("../outside/nothing", p); }, Load::Denied,
         false, true, false, 1, false, true},
        {"fifo_day", kDay, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         Load::Denied, false, true, false, 1, false, true},
        {"socket_day", kDay, MakeSocket, Load::Denied, false, true, false, 1, false, true},
        {"directory_day", kDay, [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); },
         Load::Denied, false, true, false, 0, false, true},
        {"sparse_terabyte_day", kDay, MakeSparse, Load::TooLarge, false, true, true, 1, false, true},
        {"link_outside_copy", kConflict, [](const std::string& p) { Link("../outside/secret", p); },
         Load::Denied, false, true, false, 1, false, false},
        {"fifo_copy", kConflict, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         Load::Denied, false, true, false, 1, false, false},
        {"sparse_terabyte_copy", kConflict, MakeSparse, Load::TooLarge, false, true, false, 1, false, false},
        {"invalid_utf8_copy_name", kBadUtf8Copy, writeInside, Load::Reads, true, false, false, 1, false,
         false},
        {"control_bytes_copy_name", kControlCopy, writeInside, Load::Reads, true, false, false, 1, false,
         false},
    };
}

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.label;
}

class HostileEntriesTest : public testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(diary.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((diary + "/inner").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
        WriteBytes(diary + "/inner/real", kInsideText);
        WriteBytes(outside + "/secret", kOutsideText);
        GetParam().make(diary + "/" + GetParam().name);
    }

    TemporaryDirectory root;
    const std::string diary = root.File("diary");
    const std::string outside = root.File("outside");
};

TEST_P(HostileEntriesTest, EveryReaderKeepsToTheFolder) {
    const HostileCase& c = GetParam();
    const DayFileStore store(diary);

    // Load (the window's pick) and Peek (the copy viewer, the folder watch).
    switch (c.load) {
    case Load::Reads:
        if (c.name == kDay) {
            EXPECT_EQ(store.Load(c.name), kInsideText);
        }
        EXPECT_EQ(store.Peek(c.name), std::optional<std::string>(kInsideText));
        break;
    case Load::Denied:
    case Load::TooLarge:
        for (const auto& read : std::vector<std::function<void()>>{[&] { (void)store.Load(c.name); },
                                                                   [&] { (void)store.Peek(c.name); }}) {
            try {
                read();
                ADD_FAILURE() << "read without an error";
            } catch (const CFileException& e) {
                if (c.load == Load::TooLarge) {
                    EXPECT_NE(e.ErrorMessage().find("1099511627776 byte"), std::string::npos)
                        << e.ErrorMessage();
                    EXPECT_NE(e.ErrorMessage().find(c.name), std::string::npos);
                } else {
                    EXPECT_EQ(e.m_cause, CFileException::accessDenied) << e.ErrorMessage();
                }
            }
        }
        break;
    case Load::NotADay:
        break;
    }

    // Search: twice, the second time from what the cache kept.
    DaySearch search(diary);
    for (int round = 0; round < 2; ++round) {
        const DaySearch::Outcome outcome = search.Search(u"secret", 2026, std::nullopt);
        ASSERT_EQ(outcome.days.size(), c.found ? 1u : 0u) << round;
        EXPECT_EQ(outcome.unreadable, c.skippedBySearch ? 1u : 0u) << round;
        if (c.skippedBySearch) {
            ASSERT_EQ(outcome.skipped.size(), 1u);
            EXPECT_EQ(outcome.skipped[0].rfind(c.name + ": ", 0), 0u) << outcome.skipped[0];
        }
        if (c.found) {
            const DaySearch::Found& found = outcome.days[0];
            EXPECT_EQ(found.copyName, c.name == kDay ? std::string() : c.name); // the bytes as listed
            EXPECT_EQ(search.TextOf(found.keyNumber, found.copyName), u"inside SECRET text");
        }
    }

    // Marks and count.
    EXPECT_EQ(WrittenDays::List(diary, 2026).Has(2026, 12, 13), c.marked);
    EXPECT_EQ(InfoPanel::CountDayFiles(diary), c.counted);

    // Export of a range.
    std::vector<SkippedDayFile> skipped;
    const std::vector<RangeDay> days =
        DaysInRange(diary, {2026, 12, 1}, {2026, 12, 31}, 2026, RangeOrder::OldestFirst, std::nullopt, &skipped);
    ASSERT_EQ(days.size(), c.exported ? 1u : 0u);
    if (c.exported) {
        EXPECT_EQ(days[0].bytes, kInsideText);
    }
    ASSERT_EQ(skipped.size(), c.skippedByExport ? 1u : 0u);
    if (c.skippedByExport) {
        EXPECT_EQ(skipped[0].name, kDay);
        EXPECT_FALSE(skipped[0].why.empty());
    }

    // Nothing outside the folder was changed, nor the target inside.
    EXPECT_EQ(ReadBytes(outside + "/secret"), kOutsideText);
    EXPECT_EQ(ReadBytes(diary + "/inner/real"), kInsideText);
}

TEST_P(HostileEntriesTest, SavingTheDayNeverWritesOutsideTheFolder) {
    const HostileCase& c = GetParam();
    if (c.name != kDay) {
        GTEST_SKIP() << "only day files are saved";
    }
    const DayFileStore store(diary);
    struct stat before {};
    ASSERT_EQ(::lstat((diary + "/" + kDay).c_str(), &before), 0);
    bool saved = false;
    try {
        store.SaveOver(kDay, "typed", std::nullopt);
        saved = true;
    } catch (const CFileException& e) {
        EXPECT_TRUE(e.m_cause == CFileException::accessDenied || e.m_cause == CFileException::invalidFile)
            << e.ErrorMessage();
    }
    // Only a link to a file inside the folder, whose target takes the text, is saved through (the
    // existing file's text is kept in a copy first, as for any change made outside the window).
    EXPECT_EQ(saved, c.load == Load::Reads);
    if (saved) {
        EXPECT_EQ(ReadBytes(diary + "/inner/real"), "typed");
    } else {
        struct stat after {};
        ASSERT_EQ(::lstat((diary + "/" + kDay).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(ReadBytes(diary + "/inner/real"), kInsideText);
    }
    EXPECT_EQ(ReadBytes(outside + "/secret"), kOutsideText);
}

INSTANTIATE_TEST_SUITE_P(Entries, HostileEntriesTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.label; });

// The search's cache keeps folded text only, within its bound; what it drops is read again when
// searched, so that a search over more text than the bound still finds everything.
TEST(SearchCacheBoundTest, DroppedTextsAreSearchedAgainFromTheirFiles) {
    TemporaryDirectory dir;
    const std::string filler(200000, 'a');
    for (int i = 0; i < 20; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "2612%02d.sync-conflict-20261213-0415%02d-DEV.txt", i % 28 + 1, i);
        WriteBytes(dir.File(name), filler + (i == 3 ? "needle" : "") + filler);
    }
    const std::size_t bound = std::size_t{2} << 20; // room for a few of the twenty
    DaySearch search(dir.Path(), bound);
    const DaySearch::Outcome first = search.Search(u"NEEDLE", 2026, std::nullopt);
    ASSERT_EQ(first.days.size(), 1u);
    EXPECT_EQ(first.days[0].copyName, "261204.sync-conflict-20261213-041503-DEV.txt");
    DayTextCache cache(dir.Path(), 2, bound);
    cache.Refresh();
    EXPECT_LE(cache.KeptBytes(), bound);
    EXPECT_GT(cache.KeptBytes(), 0u);
    const DaySearch::Outcome again = search.Search(u"needle", 2026, std::nullopt);
    ASSERT_EQ(again.days.size(), 1u);
    EXPECT_EQ(search.TextOf(again.days[0].keyNumber, again.days[0].copyName).size(), filler.size() * 2 + 6);
}

} // namespace
