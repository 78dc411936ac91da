// The real program under Xvfb with a window manager: the banner, then the diary window, 640 x 480
// with its frame and centred on the work area on a fresh start; Escape ends the program.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A child process, ended (if still running) when the object goes.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
          const std::string& cwd = {}, int fd3 = -1) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            env.emplace_back(*e);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (!cwd.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        }
        if (fd3 >= 0) {
            posix_spawn_file_actions_adddup2(&actions, fd3, 3);
        }
        if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (running()) {
            ::kill(m_pid, SIGTERM);
            if (!waitExit(2000ms)) {
                ::kill(m_pid, SIGKILL);
                waitExit(2000ms);
            }
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    bool running() { return m_pid > 0 && !m_status && !reap(false); }
    // True once the process has ended within the time.
    bool waitExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!reap(false)) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    std::optional<int> status() const { return m_status; }

private:
    bool reap(bool block) {
        if (m_status) {
            return true;
        }
        if (m_pid <= 0) {
            return true;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, block ? 0 : WNOHANG) == m_pid) {
            m_status = status;
            return true;
        }
        return false;
    }

    pid_t m_pid = -1;
    std::optional<int> m_status;
};

std::string Capture(const std::string& command) {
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

std::vector<long> Numbers(const std::string& text) {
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
std::optional<Box> OuterOf(const std::string& window) {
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

// Under the address sanitizer, leaks of system libraries at exit would set the exit status.
std::vector<std::string> ProgramEnvironment() {
    return {"QT_QPA_PLATFORM=xcb", std::string("LSAN_OPTIONS=suppressions=") + HIYOMICHO_TEST_DATA +
                                       "/app/lsan-system-libraries.supp"};
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Xvfb picks a free display itself and tells which: no race with other servers starting.
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) == 0) {
            auto xvfb =
                std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                                                 "1280x1024x24", "-nolisten", "tcp"},
                                        std::vector<std::string>{}, std::string{}, pipeFds[1]);
            ::close(pipeFds[1]);
            std::string number;
            pollfd poller{pipeFds[0], POLLIN, 0};
            char c = 0;
            while (::poll(&poller, 1, 5000) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n') {
                number += c;
            }
            ::close(pipeFds[0]);
            if (!number.empty() && xvfb->running()) {
                m_display = ":" + number;
                m_xvfb = std::move(xvfb);
            }
        }
        if (!m_xvfb) {
            GTEST_SKIP() << "Xvfb could not be started (is the xvfb package installed?)";
        }
        ::setenv("DISPLAY", m_display.c_str(), 1);
        m_wm = std::make_unique<Child>(std::vector<std::string>{"openbox"}, std::vector<std::string>{});
        WaitFor(
            [] {
                return Capture("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
            },
            5000ms);
    }
    void TearDown() override {
        m_wm.reset();
        m_xvfb.reset();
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

    std::string m_display;
    std::unique_ptr<Child> m_xvfb;
    std::unique_ptr<Child> m_wm;
};

TEST_F(EndToEndTest, BannerThenTheDiaryWindow640x480CentredThenEscapeEndsTheProgram) {
    TempDir folder;
    const std::string program = folder.file("hiyomicho");
    std::filesystem::copy_file(HIYOMICHO_BINARY, program);
    const std::string output = HIYOMICHO_TEST_OUTPUT;

    // Started from elsewhere: the program works in its own folder all the same.
    Child app({program}, ProgramEnvironment(), "/");
    ASSERT_GT(app.pid(), 0);

    std::string banner;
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

    const std::vector<long> work = Numbers(Capture("xprop -root _NET_WORKAREA").substr(24));
    ASSERT_GE(work.size(), 4u);
    const long left = (work[0] + work[0] + work[2]) / 2 - 320;
    const long top = (work[1] + work[1] + work[3]) / 2 - 240;
    std::optional<Box> outer;
    // The frame arrives after the first map; the window takes its final place once it is known.
    WaitFor(
        [&] {
            outer = OuterOf(window);
            return outer && outer->x == left && outer->y == top && outer->w == 640 && outer->h == 480;
        },
        5000ms);
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ(outer->w, 640);
    EXPECT_EQ(outer->h, 480);
    EXPECT_EQ(outer->x, left);
    EXPECT_EQ(outer->y, top);

    std::error_code ec;
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(app.pid()) + "/cwd", ec).string(),
              std::filesystem::canonical(folder.path()).string());

    Capture("import -window root " + output + "/end_to_end_diary.png");
    EXPECT_GT(std::filesystem::file_size(output + "/end_to_end_diary.png", ec), 0u);

    // The user cannot make it smaller than 500 x 375, frame included.
    Capture("xdotool windowsize " + window + " 300 200");
    std::optional<Box> shrunk;
    WaitFor(
        [&] {
            shrunk = OuterOf(window);
            return shrunk && shrunk->w != 640;
        },
        3000ms);
    ASSERT_TRUE(shrunk.has_value());
    EXPECT_EQ(shrunk->w, 500);
    EXPECT_EQ(shrunk->h, 375);

    Capture("xdotool windowactivate --sync " + window + " key --clearmodifiers Escape");
    ASSERT_TRUE(app.waitExit(5000ms)) << "the program did not end after Escape";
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
    ASSERT_TRUE(app.waitExit(5000ms)) << "the program did not end at the end of the session";
    ASSERT_TRUE(app.status().has_value());
    EXPECT_TRUE(WIFEXITED(*app.status())) << "ended by the signal instead of closing its window";
    EXPECT_EQ(WEXITSTATUS(*app.status()), 0);
}

} // namespace
