// The real program on a diary folder that a sync peer has filled on purpose: a day file that is a
// link to a file outside the folder is never written through, however much is typed and however the
// window is closed; a sparse day file and copy of a terabyte in a searched folder neither end the
// program nor show a box. The time bounds catch a hang, not a slow machine.
#include "ProgramRun.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 3;
#else
constexpr int kSlowdown = 1;
#endif
constexpr auto kOpenLimit = 20000ms * kSlowdown;
constexpr auto kEndLimit = 30000ms * kSlowdown;

class HostileFolderProgram : public ProgramRun {
protected:
    // Answers every box the program shows until `window` (a title) is on the screen; its id.
    std::string WaitPastBoxes(Child& app, const std::string& title) const {
        std::string window;
        WaitFor(
            [&] {
                const std::string box =
                    FirstLine(Capture("xdotool search --onlyvisible --name '^hiyomicho$'"));
                if (!box.empty())
                    Dismiss(box);
                window = FirstLine(Capture("xdotool search --onlyvisible --name '^" + title + "$'"));
                return !window.empty() || !app.running();
            },
            kOpenLimit);
        return window;
    }
    static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
};

TEST_F(HostileFolderProgram, ADayFileLinkedOutsideIsNeverWrittenThrough) {
    TempDir folder;
    TempDir elsewhere;
    const std::string program = Install(folder.path());
    const std::string dayFile = TodayKey() + ".txt";
    elsewhere.write("secret", "not the diary's\n");
    ASSERT_EQ(::symlink(elsewhere.file("secret").c_str(), folder.file(dayFile).c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(elsewhere.file("secret").c_str(), &before), 0);

    Child app({program}, Environment(), folder.path());
    const std::vector<std::string> boxes = Boxes(1, kOpenLimit);
    ASSERT_FALSE(boxes.empty()) << "no error box for the link";
    EXPECT_EQ(boxes[0], "hiyomicho\t" + dayFile + " へのアクセスは拒否されました。");
    const std::string window = WaitPastBoxes(app, "ひよみ帳");
    ASSERT_FALSE(window.empty()) << "the program did not go on to its window";

    TypeAtEnd(window, "typed over the link");
    PressUntil(
        window, "Escape",
        [&] {
            const std::string box = FirstLine(Capture("xdotool search --onlyvisible --name '^hiyomicho$'"));
            if (!box.empty())
                Dismiss(box); // a save at the close that is refused says so
            return !app.running();
        },
        kEndLimit);
    EXPECT_TRUE(EndedNormally(app, kEndLimit));

    EXPECT_EQ(ReadFile(elsewhere.file("secret")), "not the diary's\n");
    struct stat after {};
    ASSERT_EQ(::stat(elsewhere.file("secret").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    struct stat link {};
    ASSERT_EQ(::lstat(folder.file(dayFile).c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link was replaced";
    for (const std::string& name : elsewhere.entries())
        EXPECT_EQ(name, "secret") << "something was written beside the target";
    for (const std::string& box : Boxes(0, 0ms))
        EXPECT_EQ(box.find("予期しない"), std::string::npos) << box;
}

TEST_F(HostileFolderProgram, ATerabyteDayFileAndCopyInASearchedFolderEndNothing) {
    TempDir folder;
    const std::string program = Install(folder.path());
    folder.write(TodayKey() + ".txt", "abc today");
    for (const char* name : {"010101.txt", "010102.sync-conflict-20261213-041500-EVILDEV.txt"}) {
        folder.write(name, "abc");
        ASSERT_EQ(::truncate(folder.file(name).c_str(), std::int64_t{1} << 40), 0);
    }

    Child app({program}, Environment(), folder.path());
    const std::string window = WaitForWindow(app, "ひよみ帳", kOpenLimit);
    ASSERT_FALSE(window.empty()) << "the diary window did not open";
    std::string search;
    ASSERT_TRUE(PressUntil(
        window, "ctrl+f",
        [&] {
            return !(search = FirstLine(Capture("xdotool search --onlyvisible --name '^検索$'"))).empty();
        },
        kOpenLimit))
        << "no search window";
    Capture("xdotool windowactivate --sync " + search + " type --clearmodifiers --delay 50 'abc'");
    // Searched again on activation, over both huge files each time.
    Capture("xdotool windowactivate --sync " + window);
    Capture("xdotool windowactivate --sync " + search);
    Press(search, "Escape");
    ASSERT_TRUE(app.running()) << "the search ended the program";
    EXPECT_TRUE(CloseAndEnd(app, window, kEndLimit)) << "the program did not end normally";
    EXPECT_TRUE(Boxes(0, 0ms).empty()) << Boxes(0, 0ms).at(0);
    struct stat st {};
    ASSERT_EQ(::stat(folder.file("010101.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, std::int64_t{1} << 40);
}

// A settings file of a terabyte (sparse) is no settings file: the window opens with the described
// defaults, the close ends the program, and the file is left as it is.
TEST_F(HostileFolderProgram, ATerabyteSettingsFileIsLeftAndTheWindowStillOpens) {
    TempDir folder;
    const std::string program = Install(folder.path());
    folder.write("hiyomicho.ini", "[Window]\r\nLeft=1\r\n");
    ASSERT_EQ(::truncate(folder.file("hiyomicho.ini").c_str(), std::int64_t{1} << 40), 0);

    Child app({program}, Environment(), folder.path());
    const std::string window = WaitForWindow(app, "ひよみ帳", kOpenLimit);
    ASSERT_FALSE(window.empty()) << "the diary window did not open";
    EXPECT_TRUE(CloseAndEnd(app, window, kEndLimit));
    struct stat st {};
    ASSERT_EQ(::stat(folder.file("hiyomicho.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, std::int64_t{1} << 40);
    EXPECT_TRUE(Boxes(0, 0ms).empty());
}

} // namespace
