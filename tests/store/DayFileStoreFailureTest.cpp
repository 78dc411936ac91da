/*
 * Checks how DayFileStore reports failures. Each Load, Save or Remove that cannot be done raises a
 * CFileException carrying a cause and a file name, and leaves the folder as it was. Raised turns
 * an operation into the exception it throws. LockHolder forks a child that holds an flock on the
 * day file, which produces sharing violations. SmallFileSystem mounts a 64k tmpfs, so the disk can
 * really fill up and the file system can be remounted read-only; the tests that need a mount are
 * skipped when mounting is refused.
 */
#include "DayCopy.h"
#include "DayFileStore.h"
#include "FileException.h"
#include "StoreTestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `operation` and returns the CFileException it raises; fails the test when it raises none.
CFileException Raised(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const CFileException& e) {
        return e;
    }
    // When the operation returns normally, the test is marked failed but still gets an exception
    // with cause none, so the caller's checks on cause and name fail visibly too.
    ADD_FAILURE() << "no CFileException";
    return CFileException(CFileException::none, 0, "");
}

// m_dir is declared before m_store, and members are built in declaration order, so the folder's
// path exists when the store is built on it.
class DayFileStoreFailureTest : public testing::Test {
protected:
    TemporaryDirectory m_dir;
    DayFileStore m_store{m_dir.Path()};
};

TEST_F(DayFileStoreFailureTest, LoadingAMissingFileIsFileNotFoundWithTheGivenName) {
    const CFileException e = Raised([&] { m_store.Load("110905.txt"); });
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e.m_strFileName, "110905.txt");
}

TEST_F(DayFileStoreFailureTest, RemovingAMissingFileIsFileNotFound) {
    const CFileException e = Raised([&] { m_store.Remove("110905.txt"); });
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e.m_strFileName, "110905.txt");
}

// The directory holds an entry so that it is not empty. Exists reports it as present, yet every
// operation on it must give accessDenied with the name as given. Afterwards the directory and its
// entry must still be there.
TEST_F(DayFileStoreFailureTest, DirectoryNamedLikeTheDayFileExistsAndDeniesEveryOperation) {
    ASSERT_EQ(::mkdir(m_dir.File("110905.txt").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(m_dir.File("110905.txt/inside").c_str(), 0755), 0);
    EXPECT_TRUE(m_store.Exists("110905.txt"));

    for (const auto& [what, operation] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"load", [&] { m_store.Load("110905.txt"); }},
             {"save", [&] { m_store.Save("110905.txt", "text"); }},
             {"remove", [&] { m_store.Remove("110905.txt"); }}}) {
        SCOPED_TRACE(what);
        const CFileException e = Raised(operation);
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
        EXPECT_EQ(e.m_strFileName, "110905.txt");
        EXPECT_EQ(e.ErrorMessage(), "110905.txt へのアクセスは拒否されました。");
    }
    EXPECT_EQ(ListNames(m_dir.File("110905.txt")), std::vector<std::string>{"inside"});
    EXPECT_EQ(ListNames(m_dir.Path()), std::vector<std::string>{"110905.txt"});
}

// A file with mode 0444 must still load, while save and remove must both be denied and leave its
// bytes and the folder unchanged.
TEST_F(DayFileStoreFailureTest, FileWithoutWriteBitsLoadsButCannotBeSavedOrRemoved) {
    WriteBytes(m_dir.File("110905.txt"), "kept\r\n");
    ASSERT_EQ(::chmod(m_dir.File("110905.txt").c_str(), 0444), 0);

    EXPECT_EQ(m_store.Load("110905.txt"), "kept\r\n");
    for (const auto& [what, operation] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"save", [&] { m_store.Save("110905.txt", "new"); }},
             {"remove", [&] { m_store.Remove("110905.txt"); }}}) {
        SCOPED_TRACE(what);
        const CFileException e = Raised(operation);
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
        EXPECT_EQ(e.m_strFileName, "110905.txt");
    }
    EXPECT_EQ(ReadBytes(m_dir.File("110905.txt")), "kept\r\n");
    EXPECT_EQ(ListNames(m_dir.Path()), std::vector<std::string>{"110905.txt"});
}

// Another process holding the day file open without sharing: a child that takes the lock, says so
// through a pipe and waits until it is killed.
class LockHolder {
public:
    // The pipe makes the parent wait until the child really holds the lock, so the test never
    // races the child. If pipe fails, m_pid stays -1 and Locked reports false.
    explicit LockHolder(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        // The child never returns from this branch: it reports and then sleeps in pause until it
        // is killed, so it never runs the rest of the test program.
        if (m_pid == 0) {
            ::close(ready[0]);
            const int fd = ::open(path.c_str(), O_RDONLY);
            // The child writes '1' only when both the open and the exclusive flock succeed.
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char ok = '0';
        // m_locked is set only if fork succeeded and the child wrote '1'. If the child dies before
        // writing, read sees end of file, because both write ends are closed, and returns 0.
        m_locked = m_pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    // Killing and reaping the child closes its descriptor, and with it the flock is released.
    ~LockHolder() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // Copying is deleted so that two objects never kill and wait for the same child.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

TEST_F(DayFileStoreFailureTest, FileHeldByAnotherProcessIsASharingViolation) {
    WriteBytes(m_dir.File("110905.txt"), "theirs");
    {
        LockHolder holder(m_dir.File("110905.txt"));
        ASSERT_TRUE(holder.Locked());
        for (const auto& [what, operation] : std::vector<std::pair<const char*, std::function<void()>>>{
                 {"load", [&] { m_store.Load("110905.txt"); }},
                 {"save", [&] { m_store.Save("110905.txt", "mine"); }},
                 {"remove", [&] { m_store.Remove("110905.txt"); }}}) {
            SCOPED_TRACE(what);
            const CFileException e = Raised(operation);
            EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
            EXPECT_EQ(e.m_strFileName, "110905.txt");
            EXPECT_EQ(e.ErrorMessage(), "110905.txt へのアクセス中に共有違反が発生しました。");
        }
        EXPECT_EQ(ReadBytes(m_dir.File("110905.txt")), "theirs");
        EXPECT_EQ(ListNames(m_dir.Path()), std::vector<std::string>{"110905.txt"});
    }
    // Once the other process lets go, the file is ours again.
    m_store.Save("110905.txt", "mine");
    EXPECT_EQ(m_store.Load("110905.txt"), "mine");
}

// A small file system of its own, so that a save can run out of space for real.
class SmallFileSystem {
public:
    // The mount needs privilege. On failure the strerror text is kept for the skip message.
    SmallFileSystem() {
        if (::mount("tmpfs", m_dir.Path().c_str(), "tmpfs", 0, "size=64k") == 0)
            m_mounted = true;
        else
            m_error = std::strerror(errno);
    }
    // The size option is passed again on the read-only remount.
    bool MakeReadOnly() {
        return ::mount(nullptr, m_dir.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }
    // The destructor body runs before m_dir is destroyed, so the tmpfs is detached before its
    // mount point is removed. MNT_DETACH lets the unmount go ahead even if the mount is still
    // busy.
    ~SmallFileSystem() {
        if (m_mounted)
            ::umount2(m_dir.Path().c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool Mounted() const { return m_mounted; }
    const std::string& Error() const { return m_error; }
    const TemporaryDirectory& Dir() const { return m_dir; }

private:
    TemporaryDirectory m_dir;
    bool m_mounted = false;
    std::string m_error;
};

// The old file is 20010 bytes and fits in 64k, while the new 200000 bytes cannot. The save must
// fail with diskFull, and here the name is the full path. The old bytes must survive, and no
// partial file may remain.
TEST(DayFileStoreFullDiskTest, SaveLargerThanTheSpaceLeftIsDiskFullAndKeepsTheOldFile) {
    SmallFileSystem fs;
    if (!fs.Mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs: " << fs.Error();
    const std::string old = "old text\r\n" + std::string(20000, 'o');
    WriteBytes(fs.Dir().File("110905.txt"), old);
    DayFileStore store(fs.Dir().Path());

    const CFileException e = Raised([&] { store.Save("110905.txt", std::string(200000, 'n')); });
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
    EXPECT_EQ(e.m_strFileName, fs.Dir().File("110905.txt")); // writing fails: the full path
    EXPECT_EQ(ReadBytes(fs.Dir().File("110905.txt")), old);
    EXPECT_EQ(ListNames(fs.Dir().Path()), std::vector<std::string>{"110905.txt"});

    // Space is back once the failed save is gone: a save that fits still works.
    store.Save("110905.txt", "fits");
    EXPECT_EQ(ReadBytes(fs.Dir().File("110905.txt")), "fits");
}

TEST(DayFileStoreReadOnlyFileSystemTest, SaveAndRemoveAreDeniedWithTheGivenNameAndLoadWorks) {
    SmallFileSystem fs;
    if (!fs.Mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs: " << fs.Error();
    WriteBytes(fs.Dir().File("110905.txt"), "old\r\n");
    ASSERT_TRUE(fs.MakeReadOnly()) << std::strerror(errno);
    DayFileStore store(fs.Dir().Path());

    EXPECT_EQ(store.Load("110905.txt"), "old\r\n");
    for (const auto& [what, operation] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"save over", [&] { store.Save("110905.txt", "new"); }},
             {"save new", [&] { store.Save("110906.txt", "new"); }},
             {"remove", [&] { store.Remove("110905.txt"); }}}) {
        SCOPED_TRACE(what);
        const CFileException e = Raised(operation);
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
        // A full path would start with "/"; the prefix "1109" shows that the name was reported as
        // it was given.
        EXPECT_EQ(e.m_strFileName.substr(0, 4), "1109"); // the name as given, not a path
    }
    EXPECT_EQ(ReadBytes(fs.Dir().File("110905.txt")), "old\r\n");
    EXPECT_EQ(ListNames(fs.Dir().Path()), std::vector<std::string>{"110905.txt"});
}

// Outside text taken out of the day file exists nowhere else: when every name of the moment is
// taken for its copy, it still gets a name of its own, and the save or the removal reports it.
TEST(OutsideTextTest, KeptUnderANameOfItsOwnWhenEveryUsualCopyNameIsTaken) {
    // Both branches run on a fresh folder: removal false goes through SaveOver, true through
    // RemoveKeeping. In both the window showed "shown" while the file holds "outside".
    for (const bool removal : {false, true}) {
        TemporaryDirectory dir;
        WriteBytes(dir.File("110905.txt"), "outside");
        const std::time_t now = std::time(nullptr);
        // The loop fills 4 seconds, from now to now+3, with 1000 attempt numbers each, which gives
        // 4000 empty files taking every usual copy name.
        for (std::time_t t = now; t <= now + 3; ++t)
            for (int attempt = 0; attempt < 1000; ++attempt)
                WriteBytes(dir.File(DayCopy::OutsideName("110905", t, attempt)), "");
        // The count is taken after the filling, so only the files the store adds or removes change
        // it.
        const std::size_t before = ListNames(dir.Path()).size();
        const DayFileStore store(dir.Path());
        std::string kept;
        if (removal) {
            kept = store.RemoveKeeping("110905.txt", std::string("shown"));
        } else {
            const DayFileStore::GuardedSave saved =
                store.SaveOver("110905.txt", "mine", std::string("shown"));
            EXPECT_TRUE(saved.written);
            ASSERT_EQ(saved.kept.size(), 1u);
            kept = saved.kept[0];
            EXPECT_EQ(ReadBytes(dir.File("110905.txt")), "mine");
        }
        ASSERT_FALSE(kept.empty()) << removal;
        EXPECT_EQ(DayCopy::DayOfCopy(kept), std::optional<int>(110905)) << kept;
        EXPECT_EQ(ReadBytes(dir.File(kept)), "outside") << kept;
        // One file more (the copy) when saving, the same number when the day file went; nothing hidden.
        EXPECT_EQ(ListNames(dir.Path()).size(), before + (removal ? 0 : 1));
        // No name may start with '.', so the kept copy is not a hidden file.
        for (const std::string& name : ListNames(dir.Path()))
            EXPECT_NE(name[0], '.') << name;
    }
}

} // namespace
