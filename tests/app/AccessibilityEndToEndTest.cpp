// What a screen reader finds: the real program under Xvfb read through AT-SPI (Qt's accessibility
// bridge, on an accessibility bus of the test's own D-Bus session), as Orca reads it.
#include "DesktopSession.h"
#include "SessionBus.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <set>

namespace {

class AccessibilityEndToEnd : public DesktopSession {
protected:
    void SetUp() override {
        DesktopSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ::chmod(m_runtime.path().c_str(), 0700);
        m_env = {"XDG_RUNTIME_DIR=" + m_runtime.path(), "XDG_CONFIG_HOME=" + m_runtime.file("config"),
                 "XDG_CACHE_HOME=" + m_runtime.file("cache")};
        m_bus = std::make_unique<SessionBus>(m_env, m_runtime.path());
        ASSERT_FALSE(m_bus->address().empty()) << "dbus-daemon did not start";
        m_env.push_back("DBUS_SESSION_BUS_ADDRESS=" + m_bus->address());
        std::filesystem::copy_file(HIYOMICHO_BINARY, m_folder.file("hiyomicho"));
    }

    // The program's objects as "role<TAB>name", depth left out; empty until it is on the bus.
    std::set<std::string> Tree() const {
        std::string command = "env";
        for (const std::string& variable : m_env)
            command += " '" + variable + "'";
        command += std::string(" /usr/bin/python3 ") + HIYOMICHO_TEST_DATA + "/app/atspi-tree.py hiyomicho";
        std::set<std::string> objects;
        std::istringstream lines(Capture(command));
        for (std::string line; std::getline(lines, line);)
            if (line.find_first_not_of(' ') != std::string::npos)
                objects.insert(line.substr(line.find_first_not_of(' ')));
        return objects;
    }
    // Waits until the tree holds every one of `wanted`; the last tree read.
    std::set<std::string> WaitForObjects(const std::vector<std::string>& wanted) const {
        std::set<std::string> tree;
        WaitFor(
            [&] {
                tree = Tree();
                return std::all_of(wanted.begin(), wanted.end(),
                                   [&](const std::string& w) { return tree.count(w); });
            },
            30000ms);
        return tree;
    }

    static std::string Missing(const std::set<std::string>& tree, const std::vector<std::string>& wanted) {
        std::string missing;
        for (const std::string& w : wanted)
            if (tree.count(w) == 0)
                missing += "  " + w + "\n";
        std::string seen;
        for (const std::string& line : tree)
            seen += "  " + line + "\n";
        return missing.empty() ? std::string() : "missing:\n" + missing + "in:\n" + seen;
    }

    TempDir m_runtime;
    TempDir m_folder;
    std::vector<std::string> m_env;
    std::unique_ptr<SessionBus> m_bus;
};

TEST_F(AccessibilityEndToEnd, DiaryWindowBoxAndSearchWindowAreNamedAsTheyShow) {
    // Yesterday written (always in the grid, today's file would change what Delete says): its
    // calendar cell says so.
    const std::time_t now = std::time(nullptr) - 24 * 60 * 60;
    std::tm today{};
    ::localtime_r(&now, &today);
    char todayFile[16];
    std::strftime(todayFile, sizeof todayFile, "%y%m%d.txt", &today);
    std::ofstream(m_folder.file(todayFile)) << "x";
    std::vector<std::string> env = WithVariables(ProgramEnvironment(), m_env);
    // Qt's bridge starts when the desktop says a screen reader runs; the test has no such desktop.
    env.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    Child app({m_folder.file("hiyomicho")}, env, m_folder.path());
    const std::string window = WaitForDiaryWindow(app);
    ASSERT_FALSE(window.empty()) << "the diary window did not appear";

    const std::vector<std::string> diary = {
        "frame\tひよみ帳",     "text\t本文",          "push button\t保存",   "push button\t削除",
        "push button\tクリア", "push button\t前の月", "push button\t次の月", "label\tカレンダ：",
        "label\t本文：",       "label\t情報："};
    std::set<std::string> tree = WaitForObjects(diary);
    EXPECT_EQ(Missing(tree, diary), "");
    EXPECT_EQ(tree.count("filler\tひよみ帳"), 0u);
    // A day of the calendar reads as its date, not its number; the banner, gone, is not there.
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [](const std::string& line) {
        const std::string written = "曜日 日記あり";
        return line.rfind("table cell\t", 0) == 0 && line.size() > written.size() &&
               line.compare(line.size() - written.size(), written.size(), written) == 0;
    })) << Missing(tree, {"table cell\t...曜日 日記あり"});
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [](const std::string& line) {
        return line.rfind("table cell\t", 0) == 0 && line.find("曜日 今日") != std::string::npos;
    })) << Missing(tree, {"table cell\t...曜日 今日"});
    EXPECT_TRUE(std::none_of(tree.begin(), tree.end(), [](const std::string& line) {
        return line.find("起動中") != std::string::npos;
    })) << Missing(tree, {"(no banner)"});

    // A box: an alert named by its caption, its text and its button by what they show.
    Capture("xdotool windowactivate --sync " + window + " key --clearmodifiers alt+d");
    const std::vector<std::string> box = {"alert\tエラー", "push button\tOK"};
    tree = WaitForObjects(box);
    EXPECT_EQ(Missing(tree, box), "");
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [](const std::string& line) {
        return line.rfind("label\t", 0) == 0 && line.find(".txt は存在しません") != std::string::npos;
    })) << Missing(tree, {"label\t....txt は存在しません"});
    Capture("xdotool key --clearmodifiers Return");
    WaitFor([&] { return Tree().count("alert\tエラー") == 0; }, 15000ms);

    Capture("xdotool windowactivate --sync " + window + " key --clearmodifiers ctrl+f");
    const std::vector<std::string> search = {"dialog\t検索", "text\t探す言葉", "list\t見つかった日"};
    tree = WaitForObjects(search);
    EXPECT_EQ(Missing(tree, search), "");
    // The search field's name is read once: its hint is not its name again.
    EXPECT_EQ(tree.count("text\t探す言葉"), 1u);
    Capture("xdotool key --clearmodifiers Escape");

    // The print window: its date fields and its preview named, the count of what it holds read
    // from a label that is never empty.
    Capture("xdotool windowactivate --sync " + window + " key --clearmodifiers ctrl+p");
    const std::vector<std::string> print = {"dialog\t印刷", "text\t開始日", "text\t終了日",
                                            "push button\t印刷..."};
    tree = WaitForObjects(print);
    EXPECT_EQ(Missing(tree, print), "");
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [](const std::string& line) {
        return line.size() >= 16 && line.compare(line.size() - 16, 16, "\tプレビュー") == 0;
    })) << Missing(tree, {"...\tプレビュー"});
    Capture("xdotool key --clearmodifiers Escape");

    // The export window likewise, its format named.
    Capture("xdotool windowactivate --sync " + window + " key --clearmodifiers ctrl+e");
    const std::vector<std::string> exporter = {"dialog\t書き出し", "text\t開始日", "text\t終了日",
                                               "combo box\tPDF", "label\t形式(K):"};
    tree = WaitForObjects(exporter);
    EXPECT_EQ(Missing(tree, exporter), "");
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [](const std::string& line) {
        return line.rfind("label\t", 0) == 0 && line.find("日分") != std::string::npos;
    })) << Missing(tree, {"label\t...日分"});

    ::kill(app.pid(), SIGTERM);
    EXPECT_TRUE(app.waitExit(20000ms));
}

} // namespace
