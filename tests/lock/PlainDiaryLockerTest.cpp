// Locking a plain diary with the real engine: every day carried over byte for byte and the plain
// files gone only afterwards; a full disk in the middle, or a folder that holds more than files,
// leaves the plain diary exactly as it was with nothing of the attempt behind.
#include "PlainDiaryLocker.h"

#include "GocryptfsMount.h"
#include "PasswordChange.h"
#include "SmallTmpfs.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sys/stat.h>

namespace {

using Files = std::map<std::string, std::string>;

// Reads one folder level only. A subfolder maps to an empty string, so its name still shows up in
// a comparison without being read.
Files Read(const std::string& folder) {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_directory()) {
            files[entry.path().filename().string()] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

// Creates or truncates each file in binary mode, so the exact bytes, zero bytes and CR LF
// included, land on disk. The folder must already exist.
void Write(const std::string& folder, const Files& files) {
    for (const auto& [name, bytes] : files)
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

// Points XDG_RUNTIME_DIR at a fresh folder with mode 0700, because MountPointFor refuses a runtime
// folder that others may enter. Every mount point in these tests goes under it.
class Locking : public ::testing::Test {
protected:
    void SetUp() override {
        ::chmod(m_runtime.path().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    // Names beside `folder` in its parent (leftovers of an attempt would be there).
    static std::vector<std::string> Beside(const std::string& parent) {
        // Entries come in directory order, so comparing with a one-element vector works only
        // because a clean outcome leaves exactly one name.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(parent))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempDir m_runtime;
};

TEST_F(Locking, DaysAreCarriedOverVerifiedAndThePlainFilesGo) {
    TempDir parent;
    const std::string diary = parent.file("hiyomicho");
    std::filesystem::create_directory(diary);
    // The bytes include non-text values, a CR LF ending and, in the second day, a zero byte. The
    // explicit length 9 keeps that zero, which the literal alone would end at. The third name does
    // not end in .txt and must be carried over too.
    const Files days{{"110905.txt", "\x93\xfa\x8b\x4c\r\n"},
                     {"110906.txt", std::string("zero\0byte", 9)},
                     {"110907.outside-20110907-101010", "kept copy"}};
    Write(diary, days);

    const PlainDiaryLocker::Result result = PlainDiaryLocker::Lock(diary, "new-pass");
    ASSERT_TRUE(result.locked) << result.message;
    EXPECT_EQ(result.message, "");
    // The master key is eight groups of eight lowercase hex digits joined by hyphens.
    EXPECT_TRUE(std::regex_match(result.masterKey, std::regex("([0-9a-f]{8}-){7}[0-9a-f]{8}")))
        << result.masterKey;
    EXPECT_TRUE(GocryptfsMount::IsCipherFolder(diary));
    // No plain name is left, and no day's bytes appear verbatim in any file that remains.
    for (const auto& [name, bytes] : Read(diary)) {
        EXPECT_EQ(days.count(name), 0u) << "a plain name stayed: " << name;
        for (const auto& [dayName, dayBytes] : days)
            EXPECT_EQ(bytes.find(dayBytes), std::string::npos) << "plain text in " << name;
    }
    // Nothing but the diary is left in its parent: no working copy or backup of the attempt.
    EXPECT_EQ(Beside(parent.path()), std::vector<std::string>{"hiyomicho"});

    std::string error;
    // The two-argument constructor uses the real engine. The mount point comes from the private
    // runtime folder set in SetUp.
    GocryptfsMount mount(diary, GocryptfsMount::MountPointFor(diary, error));
    EXPECT_EQ(mount.Mount("wrong").outcome, GocryptfsMount::Outcome::WrongPassword);
    ASSERT_EQ(mount.Mount("new-pass").outcome, GocryptfsMount::Outcome::Mounted);
    // The decrypted view must equal the original days byte for byte, names included.
    EXPECT_EQ(Read(mount.MountPoint()), days);
    EXPECT_TRUE(mount.Unmount());
}

TEST_F(Locking, FullDiskInTheMiddleLeavesThePlainDiaryAsItWas) {
    // Four days of 200 KiB take 800 KiB of this 1200 KiB disk, so an encrypted second copy beside
    // them cannot fit and the lock must fail midway.
    SmallTmpfs disk("1200k");
    ASSERT_TRUE(disk.mounted()) << "needs root to mount a small tmpfs";
    const std::string diary = disk.dir().file("hiyomicho");
    std::filesystem::create_directory(diary);
    Files days;
    for (const char* name : {"110901.txt", "110902.txt", "110903.txt", "110904.txt"})
        days[name] = std::string(200 * 1024, name[5]);
    Write(diary, days);
    ::chmod((diary + "/110902.txt").c_str(), 0444);
    struct stat before {};
    ::stat((diary + "/110902.txt").c_str(), &before);

    const PlainDiaryLocker::Result result = PlainDiaryLocker::Lock(diary, "new-pass");
    EXPECT_FALSE(result.locked);
    EXPECT_NE(result.message.find("日記は元のままです"), std::string::npos) << result.message;
    EXPECT_EQ(Read(diary), days);
    struct stat after {};
    ::stat((diary + "/110902.txt").c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(Beside(disk.dir().path()), std::vector<std::string>{"hiyomicho"})
        << "the attempt left something";
    // The hiyomicho folder under the runtime folder must still exist, since is_empty throws
    // otherwise, and must hold no leftover mount point.
    EXPECT_TRUE(std::filesystem::is_empty(m_runtime.path() + "/hiyomicho")) << "a mount point stayed";
}

// A subfolder makes the diary more than files, so Lock refuses before touching anything and names
// the subfolder in its message.
TEST_F(Locking, FolderHoldingMoreThanFilesIsLeftAlone) {
    TempDir parent;
    const std::string diary = parent.file("hiyomicho");
    std::filesystem::create_directories(diary + "/photos");
    Write(diary, {{"110905.txt", "day"}});
    const PlainDiaryLocker::Result result = PlainDiaryLocker::Lock(diary, "new-pass");
    EXPECT_FALSE(result.locked);
    EXPECT_NE(result.message.find("photos"), std::string::npos) << result.message;
    EXPECT_EQ(Read(diary), (Files{{"110905.txt", "day"}, {"photos", ""}}));
    EXPECT_EQ(Beside(parent.path()), std::vector<std::string>{"hiyomicho"});
}

TEST_F(Locking, PasswordChangeNeedsTheOldPasswordAndKeepsTheDays) {
    TempDir parent;
    const std::string diary = parent.file("hiyomicho");
    std::filesystem::create_directory(diary);
    Write(diary, {{"110905.txt", "day"}});
    ASSERT_TRUE(PlainDiaryLocker::Lock(diary, "first").locked);
    // A wrong old password is reported as such, and the diary keeps opening with the first
    // password.
    EXPECT_EQ(PasswordChange::Change(diary, "not-it", "second"), PasswordChange::Outcome::WrongPassword);
    ASSERT_EQ(PasswordChange::Change(diary, "first", "second"), PasswordChange::Outcome::Changed);
    std::string error;
    GocryptfsMount mount(diary, GocryptfsMount::MountPointFor(diary, error));
    // After the change the old password no longer mounts, while the days read back unchanged with
    // the new one.
    EXPECT_EQ(mount.Mount("first").outcome, GocryptfsMount::Outcome::WrongPassword);
    ASSERT_EQ(mount.Mount("second").outcome, GocryptfsMount::Outcome::Mounted);
    EXPECT_EQ(Read(mount.MountPoint()), (Files{{"110905.txt", "day"}}));
}

} // namespace
