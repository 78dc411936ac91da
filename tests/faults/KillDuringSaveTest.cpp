// A save killed at any moment must leave the day file holding exactly the old or the new content,
// and the next save must leave no temporary file behind.
#include "DayFileStore.h"
#include "FileException.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Pattern(char first, std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        s[i] = static_cast<char>(first + static_cast<char>(i % 23));
    }
    return s;
}

} // namespace

TEST(KillDuringSave, DayFileIsAlwaysOldOrNewContent) {
    TempDir dir;
    const std::string name = "110905.txt";
    // Different sizes, so a half-written or truncated file can never pass for either.
    const std::string older = Pattern('a', 48 * 1024 + 7);
    const std::string newer = Pattern('A', 160 * 1024 + 3);
    DayFileStore store(dir.path());
    store.Save(name, older);

    std::mt19937 rng(20261211);
    std::uniform_int_distribution<int> delayMicros(0, 4000);
    int killedMidway = 0;
    for (int round = 0; round < 300; ++round) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            DayFileStore childStore(dir.path());
            for (unsigned i = 0;; ++i) {
                try {
                    childStore.Save(name, (i % 2) ? older : newer);
                } catch (const CFileException& e) {
                    fprintf(stderr, "save failed in the child: %s (errno %ld)\n", e.ErrorMessage().c_str(),
                            e.m_lOsError);
                    _exit(3);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself in round " << round
                                         << " with exit status " << WEXITSTATUS(status);

        const std::string content = dir.read(name);
        ASSERT_TRUE(content == older || content == newer)
            << "round " << round << ": the day file holds " << content.size() << " bytes of neither content";
        killedMidway += dir.entries().size() > 1 ? 1 : 0;
    }
    // The kills must really have hit saves in progress, or the test proves nothing.
    EXPECT_GT(killedMidway, 0);

    store.Save(name, older);
    EXPECT_EQ(dir.read(name), older);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{name}) << "a temporary file was left behind";
}

TEST(KillDuringSave, TemporaryFileOfARunningSaveIsLeftAlone) {
    TempDir dir;
    DayFileStore store(dir.path());
    store.Save("110905.txt", "old");
    // Another program's save in progress: its temporary file exists and is locked.
    const std::string busy = ".110905.tmpAbC123";
    dir.write(busy, "half");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const int fd = ::open(dir.file(busy).c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        (void)!::write(ready[1], "x", 1);
        ::pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    dir.write(".110905.tmpZZZZZZ", "stale"); // no one holds this one

    store.Save("110905.txt", "new");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    EXPECT_EQ(dir.read("110905.txt"), "new");
    EXPECT_EQ(dir.read(busy), "half");
    const auto entries = dir.entries();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), ".110905.tmpZZZZZZ"), 0);
}
