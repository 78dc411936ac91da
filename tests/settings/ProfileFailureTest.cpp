// Settings files that cannot be written, for real: the write reports false, the old file stays as it
// was, and no temporary file is left beside it.
#include "ProfileFile.h"
#include "TempDir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The old file used throughout is a comment line and then [Window] with Left=1, every line ending
// in CRLF, 26 bytes in all; that size matters to the megabyte cases below.
const std::string kOld = "; mine\r\n[Window]\r\nLeft=1\r\n";

// Masking with 07777 keeps the permission, set-id and sticky bits and drops the file-type bits; if
// stat fails, EXPECT_EQ reports it and the zeroed struct yields 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// Members are initialized in declaration order, so dir must come before path, and path before
// profile.
class ProfileFailureTest : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("hiyomicho.ini");
    ProfileFile profile{path};
};

TEST_F(ProfileFailureTest, DirectoryInPlaceOfTheFile) {
    // is_empty shows that nothing was written inside the directory, and the single entry shows
    // that no temporary file was left beside it.
    fs::create_directory(path);
    EXPECT_FALSE(profile.WriteProfileInt("Window", "Left", 5));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(fs::is_empty(path));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"hiyomicho.ini"});
}

TEST_F(ProfileFailureTest, PipeInPlaceOfTheFileNeitherHangsNorIsReplaced) {
    // Opening a FIFO for reading waits for a writer, so a read that treats the pipe as an ordinary
    // file would never return. Here the read must give its default of 1 and the write must fail.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    EXPECT_EQ(profile.GetProfileInt("Window", "Show", 1), 1);
    EXPECT_FALSE(profile.WriteProfileInt("Window", "Left", 5));
    EXPECT_TRUE(fs::is_fifo(path));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"hiyomicho.ini"});
}

// Each mode in the instantiation lacks the owner write bit.
class NoWriteBitTest : public ProfileFailureTest, public testing::WithParamInterface<mode_t> {};

TEST_P(NoWriteBitTest, FileIsLeftAsItWas) {
    WriteBytes(path, kOld);
    ASSERT_EQ(::chmod(path.c_str(), GetParam()), 0);
    EXPECT_FALSE(profile.WriteProfileInt("Window", "Left", 5));
    EXPECT_FALSE(profile.WriteProfileString("Info", "Date", "110905"));
    EXPECT_EQ(ReadBytes(path), kOld);
    // Comparing the mode as well as the bytes means the file must keep exactly the bits the test
    // gave it.
    EXPECT_EQ(ModeOf(path), GetParam());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"hiyomicho.ini"});
    EXPECT_EQ(profile.GetProfileInt("Window", "Left", 0), 1); // still readable
}

INSTANTIATE_TEST_SUITE_P(Modes, NoWriteBitTest, testing::Values(0444, 0400, 0555, 0000));

TEST_F(ProfileFailureTest, DirectoryWithoutWriteBitsKeepsItsFile) {
    WriteBytes(path, kOld);
    // At 0555 no entry can be created, renamed or removed in the directory by an unprivileged
    // user.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    EXPECT_FALSE(profile.WriteProfileInt("Window", "Left", 5));
    // The mode is restored right after the write so that the checks and the cleanup run on a
    // writable directory.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    EXPECT_EQ(ReadBytes(path), kOld);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"hiyomicho.ini"});
}

TEST_F(ProfileFailureTest, DirectoryWithoutWriteBitsGetsNoNewFile) {
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    EXPECT_FALSE(profile.WriteProfileInt("Window", "Left", 5));
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    // The empty listing shows that neither the settings file nor any temporary was created.
    EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(ProfileFailureTest, MissingDirectory) {
    const ProfileFile nowhere(dir.File("gone/hiyomicho.ini"));
    EXPECT_FALSE(nowhere.WriteProfileInt("Window", "Left", 5));
    EXPECT_EQ(nowhere.GetProfileInt("Window", "Left", 3), 3);
    // The empty listing also shows that the missing gone directory was not created along the way.
    EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(ProfileFailureTest, ReplacedFileKeepsItsPermissionBits) {
    WriteBytes(path, kOld);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(profile.WriteProfileInt("Window", "Left", 5));
    // The file must keep the 0640 it had before the write, and only the Left line changes.
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(ReadBytes(path), "; mine\r\n[Window]\r\nLeft=5\r\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"hiyomicho.ini"});
}

TEST_F(ProfileFailureTest, NewFileFollowsTheUmask) {
    // Umask 027 clears group write and every bit for others, so a creation mode of either 0666 or
    // 0644 ends as 0640.
    const mode_t previous = ::umask(027);
    const bool written = profile.WriteProfileInt("Window", "Left", 5);
    ::umask(previous);
    // The umask is put back before this ASSERT, so a failed write cannot leave the process umask
    // changed for later tests.
    ASSERT_TRUE(written);
    EXPECT_EQ(ModeOf(path), 0640u);
}

TEST_F(ProfileFailureTest, SymbolicLinkStaysALinkAndItsTargetIsUpdated) {
    const std::string real = dir.File("real.ini");
    WriteBytes(real, kOld);
    // A relative target resolves against the link's own folder. The write must reach real.ini
    // without putting a regular file in place of the link.
    fs::create_symlink("real.ini", path);
    ASSERT_TRUE(profile.WriteProfileInt("Window", "Left", 5));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadBytes(real), "; mine\r\n[Window]\r\nLeft=5\r\n");
}

// The settings file may sit in a shared diary folder: a link to a file outside its folder (or to
// nowhere) is neither read nor written, and a file far larger than any settings file is not read.
struct UntrustedSettingsCase {
    const char* name;
    // Builds whatever sits at path before it is opened; outside is a file in a second temporary
    // folder.
    std::function<void(const std::string& path, const std::string& outside)> make;
};

class UntrustedSettingsTest : public testing::TestWithParam<UntrustedSettingsCase> {
protected:
    TempDir dir;
    // A separate folder, so that outside really lies beyond the settings file's folder.
    TempDir elsewhere;
};

TEST_P(UntrustedSettingsTest, DefaultsReadAndNothingWritten) {
    const std::string path = dir.File("hiyomicho.ini");
    const std::string outside = elsewhere.File("secret.ini");
    WriteBytes(outside, kOld);
    GetParam().make(path, outside);
    struct stat before {};
    // lstat does not follow links. The same inode and size before and after show that the entry at
    // path was neither replaced nor rewritten.
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    const ProfileFile profile(path);
    EXPECT_EQ(profile.GetProfileInt("Window", "Left", -7), -7);
    EXPECT_FALSE(profile.WriteProfileInt("Window", "Left", 5));
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(ReadBytes(outside), kOld);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"hiyomicho.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, UntrustedSettingsTest,
    testing::Values(UntrustedSettingsCase{"LinkOutsideItsFolder",
                                          [](const std::string& path, const std::string& outside) {
                                              fs::create_symlink(outside, path);
                                          }},
                    UntrustedSettingsCase{"DanglingLink",
                                          [](const std::string& path, const std::string&) {
                                              // The target resolves one level above the settings
                                              // folder, to a name the test never creates.
                                              fs::create_symlink("../nowhere.ini", path);
                                          }},
                    UntrustedSettingsCase{"SparseTerabyte",
                                          [](const std::string& path, const std::string&) {
                                              WriteBytes(path, kOld);
                                              // Extends the file to 2^40 bytes as a sparse file:
                                              // stat reports the full size, but almost no disk
                                              // space is used.
                                              ASSERT_EQ(::truncate(path.c_str(), std::int64_t{1} << 40), 0);
                                          }},
                    UntrustedSettingsCase{"JustOverAMegabyte",
                                          [](const std::string& path, const std::string&) {
                                              // 26 + (1048576 - 26 + 1) = 1048577 bytes, one byte
                                              // past a mebibyte.
                                              WriteBytes(
                                                  path, kOld + std::string((1 << 20) - kOld.size() + 1, ' '));
                                          }}),
    [](const testing::TestParamInfo<UntrustedSettingsCase>& info) { return std::string(info.param.name); });

TEST_F(ProfileFailureTest, AMegabyteIsStillRead) {
    // 26 + (1048576 - 26) = 1048576 bytes exactly. Together with the case one byte longer, this
    // pins the largest file that is still read.
    WriteBytes(path, kOld + std::string((1 << 20) - kOld.size(), ' '));
    EXPECT_EQ(profile.GetProfileInt("Window", "Left", -7), 1);
}

// A small tmpfs filled to the last byte: the new content cannot be written anywhere.
class FullDiskTest : public testing::Test {
protected:
    void SetUp() override {
        // Mounting needs privilege; without it the test is skipped. Mounting over the empty
        // temporary folder confines the full disk to this test.
        if (::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); needs root";
        }
        mounted = true;
    }
    // TearDown runs even after GTEST_SKIP, hence the flag. It also runs before dir is destroyed,
    // and the detaching unmount lets TempDir remove the directory underneath.
    void TearDown() override {
        if (mounted) {
            ::umount2(dir.Path().c_str(), MNT_DETACH);
        }
    }

    // Writes until the file system refuses; returns the errno of the refusal.
    int Fill(const std::string& filler) {
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            return errno;
        }
        const std::string block(4096, 'z');
        int error = 0;
        // A short write returns a positive count and the loop continues; only a write returning -1
        // ends it.
        while (error == 0) {
            if (::write(fd, block.data(), block.size()) < 0) {
                error = errno;
            }
        }
        ::close(fd);
        return error;
    }

    TempDir dir;
    bool mounted = false;
};

TEST_F(FullDiskTest, OldFileStaysWholeAndNoTemporaryIsLeft) {
    const std::string path = dir.File("hiyomicho.ini");
    std::string old = kOld;
    // 200 lines of 57 to 59 bytes plus kOld come to 11716 bytes, which spans three 4096-byte
    // pages.
    for (int i = 0; i < 200; ++i) {
        old += "Key" + std::to_string(i) + "=some value that makes the file span several pages\r\n";
    }
    WriteBytes(path, old);
    // The old file is written first and the disk filled afterwards, so no new copy of its contents
    // has room.
    ASSERT_EQ(Fill(dir.File("filler")), ENOSPC);

    const ProfileFile profile(path);
    EXPECT_FALSE(profile.WriteProfileInt("Window", "Left", 5));
    EXPECT_FALSE(profile.WriteProfileString("Info", "Date", "110905"));
    EXPECT_EQ(ReadBytes(path), old);
    auto entries = dir.Entries();
    // Sorted because directory_iterator gives no particular order.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"filler", "hiyomicho.ini"}));

    // With room again the same write goes through: the disk was the only obstacle.
    ASSERT_EQ(::unlink(dir.File("filler").c_str()), 0);
    EXPECT_TRUE(profile.WriteProfileInt("Window", "Left", 5));
    EXPECT_EQ(profile.GetProfileInt("Window", "Left", 0), 5);
}

} // namespace
