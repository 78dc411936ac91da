// The real program on a Wayland desktop (weston, headless): with an X display beside it and no Qt
// platform chosen it comes up on X, where its window is placed; a platform the person chose is kept;
// with Wayland alone it still reaches the diary window and saves at the end of the session.
#include "InfoPanel.h"
#include "ProgramRun.h"
#include "WaylandCompositor.h"

namespace {

long IniValue(const std::string& ini, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(ini, m, std::regex("\r\n" + key + "=(-?[0-9]+)\r\n")))
        return -99999;
    return std::stol(m[1]);
}

class WaylandDesktop : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_compositor = std::make_unique<WaylandCompositor>();
        ASSERT_TRUE(m_compositor->ready()) << "weston did not come up:\n" << m_compositor->log();
        m_program = Install(m_folder.path());
        m_dayFile = TodayKey() + ".txt";
    }

    // The program's environment on the Wayland desktop, the test's X display beside it. Windows of
    // widgets draw into shared memory; Qt's EGL integration only loaded Mesa's software renderer,
    // whose memory the leak checker counted once the renderer was unloaded at exit.
    std::vector<std::string> WaylandEnvironment(const std::vector<std::string>& more) const {
        return WithVariables(WithVariables(WithVariables(Environment(), m_compositor->ClientEnvironment()),
                                           {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none"}),
                             more);
    }

    // True once the program has shown its diary window, wherever it shows it.
    bool DiaryShown() const {
        for (const std::string& title : Logged("shown", 2, 20000ms)) {
            if (title == "ひよみ帳")
                return true;
        }
        return false;
    }

    std::unique_ptr<WaylandCompositor> m_compositor;
    TempDir m_folder;
    std::string m_program;
    std::string m_dayFile;
};

TEST_F(WaylandDesktop, WithAnXDisplayBesideItTheProgramRunsOnXAndIsPlaced) {
    Child app({m_program}, WaylandEnvironment({"QT_QPA_PLATFORM="}), m_folder.path());
    const std::string window = WaitForDiaryWindow(app);
    ASSERT_FALSE(window.empty()) << "the diary window did not come up on the X display";

    const auto [centred, outer] = WaitForCentredFreshFrame(window);
    ASSERT_TRUE(outer.has_value()) << "no work area or no frame";
    EXPECT_EQ(outer->x, centred.x);
    EXPECT_EQ(outer->y, centred.y);
    EXPECT_EQ(outer->w, 640);
    EXPECT_EQ(outer->h, 480);
    ASSERT_TRUE(CloseAndEnd(app, window, 15000ms)) << "the program did not end normally";
    EXPECT_EQ(IniValue(m_folder.read("hiyomicho.ini"), "Left"), centred.x);
}

TEST_F(WaylandDesktop, APlatformThePersonChoseIsKept) {
    Child app({m_program}, WaylandEnvironment({"QT_QPA_PLATFORM=wayland"}), m_folder.path());
    ASSERT_TRUE(DiaryShown()) << "the diary window was not shown";
    EXPECT_TRUE(Capture("xdotool search --name 'ひよみ帳'").empty()) << "a window came up on X";
    ::kill(app.pid(), SIGTERM);
    EXPECT_TRUE(EndedNormally(app, 15000ms));
    EXPECT_TRUE(std::filesystem::exists(m_folder.file("hiyomicho.ini")));
}

TEST_F(WaylandDesktop, WithWaylandAloneTheProgramReachesItsWindowAndSavesAtTheEndOfTheSession) {
    const std::string text = "\x93\xfa\x8b\x4c\r\nline"; // 日記, CR LF, line
    m_folder.write(m_dayFile, text);
    Child app({m_program}, WaylandEnvironment({"QT_QPA_PLATFORM=", "DISPLAY="}), m_folder.path());
    ASSERT_TRUE(DiaryShown()) << "the diary window was not shown";
    ::kill(app.pid(), SIGTERM);
    ASSERT_TRUE(EndedNormally(app, 15000ms)) << "the program did not end normally at the end of the session";

    EXPECT_TRUE(m_folder.read(m_dayFile) == text) << "the day file changed";
    // The panel as the window was closed: the day file had been loaded.
    bool loaded = false;
    for (const std::string& line : Logged("window", 1, 0ms))
        loaded = loaded || line.find("\t" + InfoPanel::SizeLabel(text.size())) != std::string::npos;
    EXPECT_TRUE(loaded) << "the panel never showed the day file's size";

    // The window cannot learn where it is on Wayland: the place it was given is kept, never the
    // origin with its frame beyond the screen's edge.
    const std::string ini = m_folder.read("hiyomicho.ini");
    EXPECT_GE(IniValue(ini, "Left"), 0) << ini;
    EXPECT_GE(IniValue(ini, "Top"), 0) << ini;
    EXPECT_EQ(IniValue(ini, "Right") - IniValue(ini, "Left"), 640) << ini;
    EXPECT_EQ(IniValue(ini, "Bottom") - IniValue(ini, "Top"), 480) << ini;
    EXPECT_NE(ini.find("\r\nDate=" + TodayKey() + "\r\n"), std::string::npos) << ini;
}

TEST_F(WaylandDesktop, WithWaylandAloneAStoredPlaceSurvivesARun) {
    const std::string stored = "[Window]\r\nLeft=100\r\nTop=80\r\nRight=700\r\nBottom=560\r\nShow=1\r\n";
    m_folder.write("hiyomicho.ini", stored);
    Child app({m_program}, WaylandEnvironment({"QT_QPA_PLATFORM=", "DISPLAY="}), m_folder.path());
    ASSERT_TRUE(DiaryShown()) << "the diary window was not shown";
    ::kill(app.pid(), SIGTERM);
    ASSERT_TRUE(EndedNormally(app, 15000ms));
    EXPECT_EQ(m_folder.read("hiyomicho.ini").rfind(stored, 0), 0u) << m_folder.read("hiyomicho.ini");
}

} // namespace
