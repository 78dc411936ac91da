// The real program under Xvfb with a window manager: the banner, then the diary window, 640 x 480
// with its frame and centred on the work area on a fresh start; Escape ends the program.
#include "DesktopSession.h"

using EndToEndTest = DesktopSession;

TEST_F(EndToEndTest, BannerThenTheDiaryWindow640x480CentredThenEscapeEndsTheProgram) {
    TempDir folder;
    const std::string program = folder.file("hiyomicho");
    // The copy puts the program alone in a temporary folder, so the working-directory check below
    // can tell its own folder apart from the "/" it is started in.
    std::filesystem::copy_file(HIYOMICHO_BINARY, program);
    const std::string output = HIYOMICHO_TEST_OUTPUT;

    // Started from elsewhere: the program works in its own folder all the same.
    Child app({program}, ProgramEnvironment(), "/");
    ASSERT_GT(app.pid(), 0);

    std::string banner;
    // The loop polls until the banner is seen or the program has ended, so a crash does not cost
    // the full 10 seconds. The banner may be gone before it is found, so the screenshot is taken
    // only when it was seen.
    WaitFor(
        [&] {
            banner = FirstLine(Capture("xdotool search --onlyvisible --name '^ひよみ帳 起動中\\.\\.\\.$'"));
            return !banner.empty() || !app.running();
        },
        10000ms);
    if (!banner.empty()) {
        Capture("import -window root " + output + "/end_to_end_banner.png");
    }

    const std::string window = WaitForDiaryWindow(app);
    ASSERT_FALSE(window.empty()) << "the diary window did not appear";

    // centred is where a frame of that size would sit, centred on the work area, and outer is the
    // window's actual frame. Comparing x and y makes both the size and the position checks include
    // the frame.
    const auto [centred, outer] = WaitForCentredFreshFrame(window);
    ASSERT_TRUE(outer.has_value()) << "no work area or no frame";
    EXPECT_EQ(outer->w, 640);
    EXPECT_EQ(outer->h, 480);
    EXPECT_EQ(outer->x, centred.x);
    EXPECT_EQ(outer->y, centred.y);

    std::error_code ec;
    // /proc/<pid>/cwd is a symlink to the process's working directory. The folder is made
    // canonical because the temporary path may itself pass through symlinks.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(app.pid()) + "/cwd", ec).string(),
              std::filesystem::canonical(folder.path()).string());

    Capture("import -window root " + output + "/end_to_end_diary.png");
    EXPECT_GT(std::filesystem::file_size(output + "/end_to_end_diary.png", ec), 0u);

    // The user cannot make it smaller than 500 x 375, frame included.
    Capture("xdotool windowsize " + window + " 300 200");
    std::optional<Box> shrunk;
    // The loop waits until the width leaves 640, so the minimum-size check is made only after the
    // resize has been applied.
    WaitFor(
        [&] {
            shrunk = OuterOf(window);
            return shrunk && shrunk->w != 640;
        },
        15000ms);
    ASSERT_TRUE(shrunk.has_value());
    EXPECT_EQ(shrunk->w, 500);
    EXPECT_EQ(shrunk->h, 375);

    // --sync waits until the window is active, and --clearmodifiers keeps any held modifier from
    // turning Escape into another key.
    Capture("xdotool windowactivate --sync " + window + " key --clearmodifiers Escape");
    ASSERT_TRUE(app.waitExit(15000ms)) << "the program did not end after Escape";
    ASSERT_TRUE(app.status().has_value());
    EXPECT_TRUE(WIFEXITED(*app.status()));
    EXPECT_EQ(WEXITSTATUS(*app.status()), 0);
    EXPECT_TRUE(FirstLine(Capture("xdotool search --onlyvisible --name 'ひよみ帳'")).empty());
}

TEST_F(EndToEndTest, EndOfTheSessionClosesTheDiaryWindowAndEndsTheProgram) {
    TempDir folder;
    const std::string program = folder.file("hiyomicho");
    std::filesystem::copy_file(HIYOMICHO_BINARY, program);
    Child app({program}, ProgramEnvironment(), folder.path());
    ASSERT_GT(app.pid(), 0);
    ASSERT_FALSE(WaitForDiaryWindow(app).empty());

    ::kill(app.pid(), SIGTERM);
    ASSERT_TRUE(app.waitExit(15000ms)) << "the program did not end at the end of the session";
    ASSERT_TRUE(app.status().has_value());
    EXPECT_TRUE(WIFEXITED(*app.status())) << "ended by the signal instead of closing its window";
    EXPECT_EQ(WEXITSTATUS(*app.status()), 0);
}
