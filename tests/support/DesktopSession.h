#pragma once
// Running the real program on a desktop of its own: Xvfb with openbox, child processes, and the
// X tools (xdotool, xwininfo, xprop) to find, measure and drive windows.
#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace std::chrono_literals;

inline std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return out;
}

template <class F> bool WaitFor(F&& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

inline std::vector<long> Numbers(const std::string& text) {
    std::vector<long> values;
    static const std::regex number("-?[0-9]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator();
         ++it) {
        values.push_back(std::stol(it->str()));
    }
    return values;
}

struct Box {
    long x, y, w, h;
};

// The outer rectangle: the client's as the X server has it, plus the frame the window manager put
// around it.
inline std::optional<Box> OuterOf(const std::string& window) {
    const std::string info = Capture("xwininfo -id " + window);
    std::smatch m;
    long x = 0, y = 0, w = 0, h = 0;
    if (!std::regex_search(info, m, std::regex("Absolute upper-left X:\\s+(-?[0-9]+)"))) {
        return std::nullopt;
    }
    x = std::stol(m[1]);
    std::regex_search(info, m, std::regex("Absolute upper-left Y:\\s+(-?[0-9]+)"));
    y = std::stol(m[1]);
    std::regex_search(info, m, std::regex("Width:\\s+([0-9]+)"));
    w = std::stol(m[1]);
    std::regex_search(info, m, std::regex("Height:\\s+([0-9]+)"));
    h = std::stol(m[1]);
    const std::vector<long> frame =
        Numbers(Capture("xprop -id " + window + " _NET_FRAME_EXTENTS").substr(20));
    if (frame.size() != 4) {
        return std::nullopt;
    }
    return Box{x - frame[0], y - frame[2], w + frame[0] + frame[1], h + frame[2] + frame[3]};
}

// On the test's X display with Qt's own input handling, whatever desktop (a Wayland session, an
// input method) the tests were started from. Under the address sanitizer, leaks of system libraries
// at exit would set the exit status. No session bus (tests that need one give their own): with no
// address Qt's D-Bus thread still looked for one, and ending with the program under load it left
// objects the leak checker counted (now and then, with two programs on one display).
inline std::vector<std::string> ProgramEnvironment() {
    return {"QT_QPA_PLATFORM=xcb", "QT_IM_MODULE=compose", "DBUS_SESSION_BUS_ADDRESS=disabled:",
            std::string("LSAN_OPTIONS=suppressions=") + HIYOMICHO_TEST_DATA +
                "/app/lsan-system-libraries.supp"};
}

inline std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// X servers of tests running side by side are started and ended one at a time: one ending while
// another starts has left the new one unreachable (its window manager could not open the display).
class DesktopStartLock {
public:
    DesktopStartLock()
        : m_fd(::open("/tmp/hiyomicho-test-desktops.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_EX);
        }
    }
    ~DesktopStartLock() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    DesktopStartLock(const DesktopStartLock&) = delete;
    DesktopStartLock& operator=(const DesktopStartLock&) = delete;

private:
    int m_fd;
};

// Each test gets its own X server (Xvfb picks a free display) with openbox as the window manager.
class DesktopSession : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopStartLock lock;
        // A desktop that did not come up whole (the window manager gone or never ready, seen once on
        // a loaded machine) is started again rather than failing a test that has not begun.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!StartServer()) {
                if (attempt == 0) {
                    // Not a skip: scripts/install-deps.sh installs it, and a skipped test counts as passed.
                    FAIL() << "Xvfb could not be started (is the xvfb package installed?)";
                }
                break;
            }
            if (StartWindowManager()) {
                return;
            }
            EndDesktop();
        }
        std::ifstream log(m_logs.file("openbox.log"));
        FAIL() << "no desktop with a ready openbox came up; openbox said:\n"
               << std::string(std::istreambuf_iterator<char>(log), {});
    }
    void TearDown() override {
        DesktopStartLock lock;
        EndDesktop();
    }

    // The diary window's id once it is on the screen, or empty.
    static std::string WaitForDiaryWindow(Child& app) {
        std::string window;
        WaitFor(
            [&] {
                window = FirstLine(Capture("xdotool search --onlyvisible --name '^ひよみ帳$'"));
                return !window.empty() || !app.running();
            },
            15000ms);
        return window;
    }

    // The work area the window manager published: x, y, width, height, or empty.
    static std::vector<long> WorkArea() {
        const std::string text = Capture("xprop -root _NET_WORKAREA");
        const std::size_t values = text.find('=');
        if (values == std::string::npos) {
            return {};
        }
        return Numbers(text.substr(values + 1));
    }

    // Waits until a fresh window's frame is 640 x 480 and centred on the work area, as the program
    // places it on a first start. The frame arrives after the first map and the window takes its
    // final place once it is known. Returns the expected box and the last frame seen.
    static std::pair<Box, std::optional<Box>> WaitForCentredFreshFrame(const std::string& window) {
        const std::vector<long> work = WorkArea();
        if (work.size() < 4) {
            return {Box{}, std::nullopt};
        }
        const Box want{(work[0] + work[0] + work[2]) / 2 - 320, (work[1] + work[1] + work[3]) / 2 - 240, 640,
                       480};
        std::optional<Box> outer;
        WaitFor(
            [&] {
                outer = OuterOf(window);
                return outer && outer->x == want.x && outer->y == want.y && outer->w == want.w &&
                       outer->h == want.h;
            },
            15000ms);
        return {want, outer};
    }

    // The X server goes away at once under whatever runs on it, as when it crashes.
    void KillDisplayServer() {
        if (m_xvfb) {
            ::kill(m_xvfb->pid(), SIGKILL);
            m_xvfb->waitExit(15000ms);
        }
    }
    // A new desktop after the old one has gone; false when none came up.
    bool RestartDesktop() {
        DesktopStartLock lock;
        EndDesktop();
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (StartServer() && StartWindowManager()) {
                return true;
            }
            EndDesktop();
        }
        return false;
    }

private:
    void EndDesktop() {
        m_wm.reset();
        m_xvfb.reset();
    }

    // Xvfb picks a free display itself and tells which: no race with other servers starting.
    bool StartServer() {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            return false;
        }
        auto xvfb = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen",
                                                                     "0", "1280x1024x24", "-nolisten", "tcp"},
                                            std::vector<std::string>{}, std::string{}, pipeFds[1]);
        ::close(pipeFds[1]);
        std::string number;
        pollfd poller{pipeFds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&poller, 1, 15000) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(pipeFds[0]);
        if (number.empty() || !xvfb->running()) {
            return false;
        }
        m_display = ":" + number;
        m_xvfb = std::move(xvfb);
        ::setenv("DISPLAY", m_display.c_str(), 1);
        return true;
    }

    // Ready means running, announced, and the work area published: the tests measure against it.
    bool StartWindowManager() {
        m_wm = std::make_unique<Child>(std::vector<std::string>{"openbox"}, std::vector<std::string>{},
                                       std::string{}, -1, m_logs.file("openbox.log"));
        return WaitFor(
                   [this] {
                       return !m_wm->running() ||
                              (Capture("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                                   std::string::npos &&
                               WorkArea().size() >= 4);
                   },
                   15000ms) &&
               m_wm->running();
    }

    TempDir m_logs;
    std::string m_display;
    std::unique_ptr<Child> m_xvfb;
    std::unique_ptr<Child> m_wm;
};
