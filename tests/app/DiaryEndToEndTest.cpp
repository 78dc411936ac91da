// The real program under Xvfb and openbox, driven as a user drives it, judged by the files it
// leaves: day files, the settings file, the boxes it shows. The program's today is the real date.
#include "DesktopSession.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>

namespace {

std::string TodayKey() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char key[16];
    std::strftime(key, sizeof key, "%y%m%d", &local);
    return key;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Window(const std::string& nameRegex) {
    return FirstLine(Capture("xdotool search --onlyvisible --name '" + nameRegex + "'"));
}

class DiaryEndToEndTest : public DesktopSession {
protected:
    void SetUp() override {
        DesktopSession::SetUp();
        if (IsSkipped()) {
            return;
        }
        m_program = m_folder.file("hiyomicho");
        std::filesystem::copy_file(HIYOMICHO_BINARY, m_program);
        m_today = TodayKey() + ".txt";
    }

    // Starts the program and waits for the diary window; empty when it did not come.
    std::string Start() {
        m_app = std::make_unique<Child>(std::vector<std::string>{m_program}, ProgramEnvironment(), "/");
        m_window = WaitForDiaryWindow(*m_app);
        if (!m_window.empty()) {
            // Keys go to the active window: wait until the window manager has made it so.
            WaitFor([&] { return Capture("xdotool getactivewindow").find(m_window) == 0; }, 15000ms);
        }
        return m_window;
    }

    // Keys to the diary window, as typed on the keyboard.
    void Keys(const std::string& keys) {
        Capture("xdotool windowactivate --sync " + m_window + " key --clearmodifiers --delay 30 " + keys);
    }
    void Type(const std::string& text) { Capture("xdotool type --clearmodifiers --delay 30 '" + text + "'"); }
    // A click at a point of the diary window's client area.
    void Click(int x, int y, int button = 1) {
        Capture("xdotool mousemove --window " + m_window + " " + std::to_string(x) + " " + std::to_string(y) +
                " click " + std::to_string(button));
    }
    // The program's windows on the screen: the diary, and a menu or a box while one is open.
    std::size_t VisibleWindows() {
        const std::string all = Capture("xdotool search --onlyvisible --pid " + std::to_string(m_app->pid()));
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n'));
    }
    // Opens the window menu by a right click on the window's background. Once it is on the screen,
    // the program has also handled every key and click sent before.
    bool OpenWindowMenu() {
        const std::size_t before = VisibleWindows();
        Click(60, 390, 3);
        return WaitFor([&] { return VisibleWindows() > before; }, 15000ms);
    }
    // The window menu and one of its items.
    void WindowMenu(const std::string& itemKey) {
        ASSERT_TRUE(OpenWindowMenu()) << "the window menu did not open";
        Capture("xdotool key " + itemKey);
    }

    // Answers the box `box` with Return, again while it stays: a key sent while the window manager
    // is still activating a new window can be lost.
    static bool Answer(const std::string& box) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Capture("xdotool windowactivate --sync " + box + " key --clearmodifiers Return");
            if (WaitFor(
                    [&] {
                        const std::string shown = "\n" + Capture("xdotool search --onlyvisible --name '.*'");
                        return shown.find("\n" + box + "\n") == std::string::npos;
                    },
                    3000ms)) {
                return true;
            }
        }
        return false;
    }

    // Ended by itself, cleanly (a sanitizer's report would set the status).
    bool Ended() {
        return m_app->waitExit(20000ms) && m_app->status() && WIFEXITED(*m_app->status()) &&
               WEXITSTATUS(*m_app->status()) == 0;
    }

    void Screenshot(const std::string& name) {
        Capture("import -window root " + std::string(HIYOMICHO_TEST_OUTPUT) + "/" + name + ".png");
    }

    std::string Settings() const { return ReadFile(m_folder.file("hiyomicho.ini")); }
    std::string Day() const { return ReadFile(m_folder.file(m_today)); }

    TempDir m_folder;
    std::string m_program;
    std::string m_today;
    std::unique_ptr<Child> m_app;
    std::string m_window;
};

TEST_F(DiaryEndToEndTest, FreshStartClosedAtOnceLeavesAnEmptyDayFileAndExactlyTheSixKeys) {
    ASSERT_FALSE(Start().empty());
    const std::vector<long> work = WorkArea();
    ASSERT_GE(work.size(), 4u);
    std::optional<Box> outer;
    // In its final place: the size and the place come right once the frame is known.
    WaitFor(
        [&] {
            outer = OuterOf(m_window);
            return outer && outer->w == 640 && outer->h == 480 &&
                   outer->x == (2 * work[0] + work[2]) / 2 - 320 &&
                   outer->y == (2 * work[1] + work[3]) / 2 - 240;
        },
        15000ms);
    ASSERT_TRUE(outer.has_value());
    Keys("Escape");
    ASSERT_TRUE(Ended());

    EXPECT_TRUE(std::filesystem::is_regular_file(m_folder.file(m_today)));
    EXPECT_EQ(std::filesystem::file_size(m_folder.file(m_today)), 0u);
    EXPECT_EQ(Settings(), "[Window]\r\nLeft=" + std::to_string(outer->x) + "\r\nTop=" +
                              std::to_string(outer->y) + "\r\nRight=" + std::to_string(outer->x + outer->w) +
                              "\r\nBottom=" + std::to_string(outer->y + outer->h) +
                              "\r\nShow=1\r\n[Info]\r\nDate=" + TodayKey() + "\r\n");
}

TEST_F(DiaryEndToEndTest, TypedLinesAreSavedWithCrLfWhenEscapeCloses) {
    ASSERT_FALSE(Start().empty());
    Click(400, 200); // into the text box
    Type("abc");
    Keys("Return");
    Type("de");
    WaitFor([] { return false; }, 300ms);
    Screenshot("diary_with_text");
    Keys("Escape");
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Day(), "abc\r\nde");
}

TEST_F(DiaryEndToEndTest, EveryKindOfByteSurvivesOpeningAndClosing) {
    const std::string bytes = ReadFile(HIYOMICHO_TEST_DATA "/store/every-kind-of-byte.txt");
    ASSERT_FALSE(bytes.empty());
    m_folder.write(m_today, bytes);
    ASSERT_FALSE(Start().empty());
    Keys("Escape");
    ASSERT_TRUE(Ended());
    EXPECT_TRUE(Day() == bytes) << "the day file changed";
}

TEST_F(DiaryEndToEndTest, ClosedMaximisedReopensMaximisedAndRestoresTheStoredRectangle) {
    ASSERT_FALSE(Start().empty());
    std::optional<Box> normal;
    WaitFor(
        [&] {
            normal = OuterOf(m_window);
            return normal && normal->w == 640;
        },
        15000ms);
    ASSERT_TRUE(normal.has_value());
    WindowMenu("x"); // 最大化(X)
    WaitFor(
        [&] {
            return Capture("xprop -id " + m_window + " _NET_WM_STATE").find("MAXIMIZED_VERT") !=
                   std::string::npos;
        },
        15000ms);
    Keys("Escape");
    ASSERT_TRUE(Ended());
    const std::string stored = "Left=" + std::to_string(normal->x) + "\r\nTop=" + std::to_string(normal->y) +
                               "\r\nRight=" + std::to_string(normal->x + normal->w) +
                               "\r\nBottom=" + std::to_string(normal->y + normal->h) + "\r\nShow=3\r\n";
    EXPECT_NE(Settings().find(stored), std::string::npos) << Settings();

    ASSERT_FALSE(Start().empty());
    EXPECT_TRUE(WaitFor(
        [&] {
            return Capture("xprop -id " + m_window + " _NET_WM_STATE").find("MAXIMIZED_VERT") !=
                   std::string::npos;
        },
        15000ms))
        << "not maximised at the next start";
    WindowMenu("r"); // 元のサイズに戻す(R)
    std::optional<Box> restored;
    WaitFor(
        [&] {
            restored = OuterOf(m_window);
            return restored && restored->w == normal->w && restored->x == normal->x;
        },
        15000ms);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->x, normal->x);
    EXPECT_EQ(restored->y, normal->y);
    EXPECT_EQ(restored->w, normal->w);
    EXPECT_EQ(restored->h, normal->h);
    Keys("Escape");
    ASSERT_TRUE(Ended());
    EXPECT_NE(Settings().find("Show=1\r\n"), std::string::npos);
}

TEST_F(DiaryEndToEndTest, APersonsOwnSectionsAndKeysSurviveAndTheStoredPlaceIsUsed) {
    m_folder.write("hiyomicho.ini",
                   "; my notes\r\n[Mine]\r\ncolour=blue\r\n[Window]\r\nLeft=100\r\nTop=80\r\n"
                   "Right=700\r\nBottom=560\r\nPinned=yes\r\n");
    ASSERT_FALSE(Start().empty());
    std::optional<Box> outer;
    WaitFor(
        [&] {
            outer = OuterOf(m_window);
            return outer && outer->x == 100 && outer->y == 80 && outer->w == 600 && outer->h == 480;
        },
        15000ms);
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ(outer->x, 100);
    EXPECT_EQ(outer->y, 80);
    EXPECT_EQ(outer->w, 600);
    EXPECT_EQ(outer->h, 480);
    Keys("Escape");
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Settings(),
              "; my notes\r\n[Mine]\r\ncolour=blue\r\n[Window]\r\nLeft=100\r\nTop=80\r\nRight=700\r\n"
              "Bottom=560\r\nPinned=yes\r\nShow=1\r\n[Info]\r\nDate=" +
                  TodayKey() + "\r\n");
}

TEST_F(DiaryEndToEndTest, ReadOnlyDayFileShowsTheErrorBoxAndKeepsItsContent) {
    m_folder.write(m_today, "keep");
    ::chmod(m_folder.file(m_today).c_str(), 0444);
    ASSERT_FALSE(Start().empty());
    Click(400, 200);
    Type("more");
    Keys("alt+s");
    std::string box;
    EXPECT_TRUE(WaitFor([&] { return !(box = Window("^hiyomicho$")).empty(); }, 15000ms)) << "no error box";
    Screenshot("error_box");
    EXPECT_TRUE(m_app->running()) << "the window must go on after the error";
    ASSERT_TRUE(Answer(box)) << "the error box stayed";

    // Closing saves again and fails again: the box first, then the program ends all the same.
    Keys("Escape");
    EXPECT_TRUE(WaitFor([&] { return !(box = Window("^hiyomicho$")).empty(); }, 15000ms));
    EXPECT_TRUE(Answer(box)) << "the error box at closing stayed";
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Day(), "keep");
    EXPECT_NE(Settings().find("Date=" + TodayKey()), std::string::npos);
}

TEST_F(DiaryEndToEndTest, VersionBoxOpensFromTheWindowMenuCentredAndClosesWithEnter) {
    ASSERT_FALSE(Start().empty());
    std::optional<Box> diary;
    WaitFor(
        [&] {
            diary = OuterOf(m_window);
            return diary && diary->w == 640;
        },
        15000ms);
    ASSERT_TRUE(diary.has_value());
    WindowMenu("a"); // ひよみ帳 のバージョン情報(&A)...
    std::string box;
    ASSERT_TRUE(WaitFor([&] { return !(box = Window("^バージョン情報$")).empty(); }, 15000ms));
    std::optional<Box> outer;
    // Centred again once its frame is known; give it that moment.
    WaitFor(
        [&] {
            outer = OuterOf(box);
            return outer && std::abs((outer->x * 2 + outer->w) - (diary->x * 2 + diary->w)) <= 2 &&
                   std::abs((outer->y * 2 + outer->h) - (diary->y * 2 + diary->h)) <= 2;
        },
        15000ms);
    ASSERT_TRUE(outer.has_value());
    Screenshot("about_box");
    EXPECT_LE(std::abs((outer->x * 2 + outer->w) - (diary->x * 2 + diary->w)), 2);
    EXPECT_LE(std::abs((outer->y * 2 + outer->h) - (diary->y * 2 + diary->h)), 2);

    // The diary window takes no input meanwhile (Escape would close the program), and a click on it
    // does not bury the box.
    Click(600, 50);
    Capture("xdotool key --window " + m_window + " Escape");
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(m_app->running());
    // Bottom to top, in hexadecimal.
    std::vector<long> stacking;
    const std::string list = Capture("xprop -root _NET_CLIENT_LIST_STACKING");
    static const std::regex hex("0x[0-9a-fA-F]+");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), hex); it != std::sregex_iterator(); ++it) {
        stacking.push_back(std::stol(it->str(), nullptr, 16));
    }
    const auto at = [&](const std::string& id) {
        return std::find(stacking.begin(), stacking.end(), std::stol(id)) - stacking.begin();
    };
    EXPECT_GT(at(box), at(m_window)) << "the box went under the diary window";
    EXPECT_TRUE(Answer(box)) << "the version box stayed";
    EXPECT_TRUE(m_app->running());
    Keys("Escape");
    ASSERT_TRUE(Ended());
}

TEST_F(DiaryEndToEndTest, EndOfTheSessionSavesTheTextAndTheSettings) {
    ASSERT_FALSE(Start().empty());
    Click(400, 200);
    Type("unsaved");
    // The signal takes another way in than the keys: make sure the keys have been handled first.
    const std::size_t windows = VisibleWindows();
    ASSERT_TRUE(OpenWindowMenu()) << "the window menu did not open";
    Capture("xdotool key Escape");
    ASSERT_TRUE(WaitFor([&] { return VisibleWindows() == windows; }, 15000ms)) << "the menu stayed open";
    ::kill(m_app->pid(), SIGTERM);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Day(), "unsaved");
    EXPECT_NE(Settings().find("Date=" + TodayKey()), std::string::npos) << Settings();
}

TEST_F(DiaryEndToEndTest, CtrlFFindsADayByHalfWidthKatakanaAndEnterShowsItInTheDiary) {
    // ガッコウへ行った / 雨の日, in code page 932.
    const std::string day = "\x83K\x83"
                            "b\x83R\x83"
                            "E\x82\xD6\x8Ds\x82\xC1\x82\xBD\r\n\x89J\x82\xCC\x93\xFA";
    m_folder.write("200315.txt", day);
    m_folder.write("200316.txt", "other");
    ASSERT_FALSE(Start().empty());
    Keys("ctrl+f");
    std::string search;
    ASSERT_TRUE(WaitFor([&] { return !(search = Window("^検索$")).empty(); }, 15000ms)) << "no search window";
    ASSERT_TRUE(WaitFor([&] { return Capture("xdotool getactivewindow").find(search) == 0; }, 15000ms));
    // xdotool maps each of these keys onto a spare keycode only while it types it (--delay long),
    // and the program reads the new keyboard map some time after it was told of the change: a
    // short mapping loses keys on a loaded machine.
    Capture("xdotool windowactivate --sync " + search + " type --clearmodifiers --delay 1000 'ｶﾞｯｺｳ'");
    Capture("xdotool windowactivate --sync " + search + " key --clearmodifiers Return");
    // Once the menu is up, the program has handled the keys before it.
    const std::size_t windows = VisibleWindows();
    ASSERT_TRUE(OpenWindowMenu()) << "the window menu did not open";
    Capture("xdotool key Escape");
    ASSERT_TRUE(WaitFor([&] { return VisibleWindows() == windows; }, 15000ms)) << "the menu stayed open";
    Screenshot("search_picked");
    // What is typed now goes into the day that the search picked.
    Click(400, 200);
    Keys("ctrl+End");
    Type("!");
    Keys("Escape");
    ASSERT_TRUE(Ended());
    EXPECT_EQ(ReadFile(m_folder.file("200315.txt")), day + "!");
    EXPECT_EQ(ReadFile(m_folder.file("200316.txt")), "other");
    EXPECT_NE(Settings().find("Date=200315"), std::string::npos) << Settings();
}

TEST_F(DiaryEndToEndTest, StartedMinimisedItIsRestoredOntoTheStoredRectangleAndTheCloseStoresIt) {
    m_folder.write("hiyomicho.ini",
                   "[Window]\r\nLeft=100\r\nTop=100\r\nRight=700\r\nBottom=550\r\nShow=2\r\n");
    m_app = std::make_unique<Child>(std::vector<std::string>{m_program}, ProgramEnvironment(), "/");
    // Minimised: iconic, not on the screen.
    ASSERT_TRUE(WaitFor(
        [&] {
            m_window = FirstLine(Capture("xdotool search --name '^ひよみ帳$'"));
            return !m_window.empty() &&
                   Capture("xprop -id " + m_window + " WM_STATE").find("Iconic") != std::string::npos;
        },
        15000ms))
        << "not minimised";
    Capture("xdotool windowactivate --sync " + m_window);
    // Openbox animates the restore: the window is judged where it comes to stand.
    std::optional<Box> outer;
    WaitFor(
        [&] {
            outer = OuterOf(m_window);
            return outer && outer->x == 100 && outer->y == 100 && outer->w == 600 && outer->h == 450;
        },
        15000ms);
    Screenshot("minimised_start_restored");
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ(outer->x, 100);
    EXPECT_EQ(outer->y, 100);
    EXPECT_EQ(outer->w, 600);
    EXPECT_EQ(outer->h, 450);
    Keys("Escape");
    ASSERT_TRUE(Ended());
    EXPECT_NE(Settings().find("Left=100\r\nTop=100\r\nRight=700\r\nBottom=550\r\nShow=1\r\n"),
              std::string::npos)
        << Settings();
}

TEST_F(DiaryEndToEndTest, AfterAFailedFirstLoadTheTitleBarIsOnTheScreenAndThatPlaceIsStored) {
    std::filesystem::create_directory(m_folder.file(m_today));
    m_app = std::make_unique<Child>(std::vector<std::string>{m_program}, ProgramEnvironment(), "/");
    std::string box;
    ASSERT_TRUE(WaitFor([&] { return !(box = Window("^hiyomicho$")).empty(); }, 15000ms)) << "no error box";
    ASSERT_TRUE(Answer(box));
    m_window = WaitForDiaryWindow(*m_app);
    ASSERT_FALSE(m_window.empty());
    std::optional<Box> outer;
    WaitFor(
        [&] {
            outer = OuterOf(m_window);
            return outer && outer->x == 0 && outer->y == 0;
        },
        15000ms);
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ(outer->x, 0);
    EXPECT_EQ(outer->y, 0);
    Keys("Escape");
    ASSERT_TRUE(Ended());
    EXPECT_NE(Settings().find("[Window]\r\nLeft=0\r\nTop=0\r\nRight=" + std::to_string(outer->w) +
                              "\r\nBottom=" + std::to_string(outer->h) + "\r\n"),
              std::string::npos)
        << Settings();
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.file(m_today)));
}

} // namespace

TEST_F(DiaryEndToEndTest, PrintAndExportOpenFromTheWindowMenuExportWritesThePdfAndAStoppedOneNone) {
    const std::string rainyDay = "\x89J\x82\xCC\x93\xFA"; // 雨の日
    m_folder.write(TodayKey().substr(0, 4) + "01.txt", rainyDay);
    // Twenty years of long days: an export of them takes long enough to be stopped.
    std::string longDay;
    while (longDay.size() < 2000)
        longDay += rainyDay + "\r\n";
    for (int year = 0; year < 20; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= 28; ++day) {
                char name[16];
                std::snprintf(name, sizeof name, "%02d%02d%02d.txt", year, month, day);
                m_folder.write(name, longDay);
            }
    TempDir out;
    ASSERT_FALSE(Start().empty());

    WindowMenu("p");
    std::string print;
    ASSERT_TRUE(WaitFor([&] { return !(print = Window("^印刷$")).empty(); }, 15000ms)) << "no print window";
    Screenshot("print_window");
    Capture("xdotool windowactivate --sync " + print + " key --clearmodifiers Escape");
    ASSERT_TRUE(WaitFor([&] { return Window("^印刷$").empty(); }, 15000ms))
        << "Escape left the print window open";

    WindowMenu("e");
    std::string exporter;
    ASSERT_TRUE(WaitFor([&] { return !(exporter = Window("^書き出し$")).empty(); }, 15000ms))
        << "no export window";
    // The save dialog has the export window's title too.
    const auto saveAs = [&](const std::string& path) {
        std::string dialog;
        Capture("xdotool windowactivate --sync " + exporter + " key --clearmodifiers alt+e");
        EXPECT_TRUE(WaitFor(
            [&] {
                std::istringstream lines(Capture("xdotool search --onlyvisible --name '^書き出し$'"));
                for (std::string line; std::getline(lines, line);)
                    if (!line.empty() && line != exporter)
                        dialog = line;
                return !dialog.empty();
            },
            15000ms))
            << "no save dialog";
        Capture("xdotool windowactivate --sync " + dialog + " key --clearmodifiers ctrl+a");
        Capture("xdotool type --clearmodifiers --delay 30 '" + path + "'");
        Capture("xdotool key --clearmodifiers Return");
        return WaitFor([&] { return Window("^書き出し$") == exporter; }, 15000ms);
    };
    ASSERT_TRUE(saveAs(out.file("month.pdf")));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(out.file("month.pdf")); }, 60000ms));
    EXPECT_NE(Capture("pdftotext -enc UTF-8 " + out.file("month.pdf") + " -").find("雨の日"),
              std::string::npos);

    // From 2000: the twenty years, stopped with Escape while they are written. The date is typed
    // as it is written.
    Capture("xdotool windowactivate --sync " + exporter + " key --clearmodifiers alt+f ctrl+a");
    Capture("xdotool type --clearmodifiers --delay 30 '2000/01/01'");
    ASSERT_TRUE(saveAs(out.file("years.pdf")));
    Capture("xdotool windowactivate " + exporter + " key --clearmodifiers Escape");
    Screenshot("export_stopped");
    // Stopped, the window stays; idle, Escape closes it.
    ASSERT_TRUE(WaitFor(
        [&] {
            Capture("xdotool windowactivate --sync " + exporter + " key --clearmodifiers Escape");
            return Window("^書き出し$").empty();
        },
        120000ms));
    EXPECT_FALSE(std::filesystem::exists(out.file("years.pdf")));
    EXPECT_EQ(out.entries(), std::vector<std::string>{"month.pdf"});
    Keys("Escape");
    ASSERT_TRUE(Ended());
}
