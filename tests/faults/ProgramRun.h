#pragma once
// Driving the real program on a desktop of its own (DesktopSession): a copy of it in a folder, its
// windows found by their titles, the texts of its boxes read from a log that a Qt plugin loaded into
// it writes (the program itself has no option for this), and today's day key as the program makes it.
#include "DesktopSession.h"

#include <ctime>
#include <fstream>
#include <iterator>

// Today's day key (yymmdd) from the local date, as the program makes it at start.
inline std::string TodayKey() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char key[64];
    std::snprintf(key, sizeof key, "%02d%02d%02d", (local.tm_year % 100 + 100) % 100,
                  (local.tm_mon + 1) % 100, local.tm_mday % 100);
    return key;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProgramRun : public DesktopSession {
protected:
    // The program's environment: the desktop's, and the recorder of boxes and windows.
    std::vector<std::string> Environment() const {
        std::vector<std::string> env = ProgramEnvironment();
        env.push_back(std::string("QT_PLUGIN_PATH=") + HIYOMICHO_TEST_QT_PLUGINS);
        env.push_back("QT_QPA_GENERIC_PLUGINS=hiyomichoboxrecorder:" + m_boxLog.file("boxes.log"));
        env.push_back("XDG_STATE_HOME=" + m_stateHome.path());
        return env;
    }

    // Where the programs of this test keep their recovery files (RecoveryPlace), the test's own.
    TempDir m_stateHome;

    // The log's lines of one kind ("box" or "window") without the kind, once there are `count`.
    std::vector<std::string> Logged(const std::string& kind, std::size_t count,
                                    std::chrono::milliseconds limit = 15000ms) const {
        std::vector<std::string> lines;
        WaitFor(
            [&] {
                lines.clear();
                std::istringstream in(m_boxLog.read("boxes.log"));
                for (std::string line; std::getline(in, line);) {
                    if (line.rfind(kind + "\t", 0) == 0)
                        lines.push_back(line.substr(kind.size() + 1));
                }
                return lines.size() >= count;
            },
            limit);
        return lines;
    }
    // The boxes shown so far, as "caption<TAB>text".
    std::vector<std::string> Boxes(std::size_t count, std::chrono::milliseconds limit = 15000ms) const {
        return Logged("box", count, limit);
    }

    // A copy of the program in `dir`, where it keeps its day files and its settings.
    static std::string Install(const std::string& dir) {
        const std::string program = dir + "/hiyomicho";
        std::filesystem::copy_file(HIYOMICHO_BINARY, program,
                                   std::filesystem::copy_options::overwrite_existing);
        return program;
    }

    // A visible window whose whole title is `title` (an extended regular expression), or empty.
    static std::string WaitForWindow(Child& app, const std::string& title, std::chrono::milliseconds limit) {
        std::string window;
        WaitFor(
            [&] {
                window = FirstLine(Capture("xdotool search --onlyvisible --name '^" + title + "$'"));
                return !window.empty() || !app.running();
            },
            limit);
        return window;
    }

    // A diary window other than `other` on the screen, once `app` shows one; empty if it never did.
    static std::string WaitForAnotherDiaryWindow(Child& app, const std::string& other) {
        std::string window;
        WaitFor(
            [&] {
                std::istringstream lines(Capture("xdotool search --onlyvisible --name '^ひよみ帳$'"));
                for (std::string line; std::getline(lines, line);) {
                    if (!line.empty() && line != other)
                        window = line;
                }
                return !window.empty() || !app.running();
            },
            15000ms);
        return window;
    }

    static void Press(const std::string& window, const std::string& key) {
        Capture("xdotool windowactivate --sync " + window + " key --clearmodifiers " + key);
    }

    // Types `text` at the end of the text box of `window`, brought to the top first: two programs'
    // windows may lie exactly over each other.
    static void TypeAtEnd(const std::string& window, const std::string& text) {
        Capture("xdotool windowactivate --sync " + window);
        Capture("xdotool mousemove --window " + window + " 400 200 click 1");
        Press(window, "ctrl+End");
        Capture("xdotool type --clearmodifiers --delay 30 '" + text + "'");
    }

    // Presses `key` on `window` until `done` holds: on a loaded machine a key sent while the window
    // manager is still activating the window can be lost. False when it never held.
    template <class Done>
    static bool PressUntil(const std::string& window, const std::string& key, Done&& done,
                           std::chrono::milliseconds limit) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Press(window, key);
            if (WaitFor(done, limit / 5))
                return true;
        }
        return done();
    }

    // Answers the box `box` with Return and waits until it has gone.
    static bool Dismiss(const std::string& box) {
        return PressUntil(
            box, "Return",
            [&] {
                const std::string shown = Capture("xdotool search --onlyvisible --name '^hiyomicho$'");
                return shown.find(box) == std::string::npos;
            },
            15000ms);
    }

    // True when the program ended by itself, normally, within the time.
    static bool EndedNormally(Child& app, std::chrono::milliseconds limit) {
        return app.waitExit(limit) && app.status() && WIFEXITED(*app.status()) &&
               WEXITSTATUS(*app.status()) == 0;
    }

    // Closes the diary window with Escape (again if the key was lost) and tells whether the program
    // then ended normally.
    static bool CloseAndEnd(Child& app, const std::string& window, std::chrono::milliseconds limit) {
        PressUntil(
            window, "Escape",
            [&] {
                return !app.running() ||
                       Capture("xdotool search --onlyvisible --name '^ひよみ帳$'").find(window) ==
                           std::string::npos;
            },
            limit);
        return EndedNormally(app, limit);
    }

private:
    TempDir m_boxLog;
};
