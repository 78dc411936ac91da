// Start-up of the real program against two yardsticks, all built the same way: a minimal Qt
// Widgets program that shows one window, and a plain Qt program with the diary window's widgets
// (bench/SameWidgetsWindow.cpp), each started afresh several times in turn on a private X server (Xvfb, no
// window manager, so every top-level window is mapped straight onto the root window).
//
// An X client of this benchmark watches the root window's children being created, mapped and
// unmapped, and through the DAMAGE extension the first drawing into each, and stamps every event as
// it arrives:
//   start-up = (diary window first drawn - process spawned) - (banner unmapped - banner mapped)
// The subtracted span is the banner's fade (85 ticks) together with whatever painting happens
// while it shows; what is left is the program's own work: starting, building and showing the banner,
// and building, filling, showing and painting the diary window. Each yardstick's figure is spawn to
// its window first drawn. The moment of mapping is printed beside it: a window is mapped before it
// is painted, so a figure taken at the map leaves the first paint out.
// Peak memory is each process's VmHWM read at that same moment, while it still runs: a yardstick
// ends at once on SIGTERM, the diary saves first, and neither end is start-up.
// The program runs from a copy in a fresh folder that holds no day file and no settings file.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Stopwatch = std::chrono::steady_clock;

double Millis(Stopwatch::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            const std::string& cwd, int fd3 = -1) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    if (fd3 >= 0)
        posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Xvfb on a display it picks itself.
struct XServer {
    pid_t pid = -1;
    std::string display;

    XServer() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        pid =
            Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                  {}, {}, fds[1]);
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            display = ":" + number;
    }
    ~XServer() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

class Watcher {
public:
    explicit Watcher(const std::string& display) {
        m_conn = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_conn))
            return;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_conn, &xcb_damage_id);
        if (damage == nullptr || !damage->present)
            return;
        m_damageEvent = static_cast<uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
        std::free(xcb_damage_query_version_reply(
            m_conn, xcb_damage_query_version(m_conn, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
        m_netWmName = Atom("_NET_WM_NAME");
        xcb_flush(m_conn);
        m_ok = true;
    }
    ~Watcher() { xcb_disconnect(m_conn); }
    bool ok() const { return m_ok; }

    enum class Kind { Mapped, Unmapped, Drawn };
    struct Event {
        Kind kind;
        xcb_window_t window;
        Stopwatch::time_point at;
    };

    // The next map, unmap or first drawing of a child of the root window, or nothing after
    // `limitMs`. Each new child is watched for damage from its creation on, before the program
    // can have mapped and painted it, so that no first drawing goes unseen.
    std::optional<Event> Next(int limitMs) {
        const auto end = Stopwatch::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn)) {
                const auto at = Stopwatch::now();
                const uint8_t type = e->response_type & 0x7F;
                std::optional<Event> result;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(e);
                    if (created->parent == m_root) {
                        xcb_damage_create(m_conn, xcb_generate_id(m_conn), created->window,
                                          XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                        xcb_flush(m_conn);
                    }
                } else if (type == XCB_MAP_NOTIFY) {
                    result = Event{Kind::Mapped, reinterpret_cast<xcb_map_notify_event_t*>(e)->window, at};
                } else if (type == XCB_UNMAP_NOTIFY) {
                    result =
                        Event{Kind::Unmapped, reinterpret_cast<xcb_unmap_notify_event_t*>(e)->window, at};
                } else if (type == m_damageEvent) {
                    // NON_EMPTY reports once per window: the damage is never taken back.
                    result =
                        Event{Kind::Drawn, reinterpret_cast<xcb_damage_notify_event_t*>(e)->drawable, at};
                }
                std::free(e);
                if (result)
                    return result;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Stopwatch::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd p{xcb_get_file_descriptor(m_conn), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
        }
    }

    std::string Name(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, window, m_netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        std::string name;
        if (reply != nullptr) {
            name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return name;
    }

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmName = XCB_ATOM_NONE;
    uint8_t m_damageEvent = 0;
    bool m_ok = false;
};

struct Run {
    double startup = 0; // ms to the window first drawn, the banner's span taken out
    double mapped = 0;  // ms to the window mapped, the banner's span taken out
    double toBanner = 0, fade = 0, bannerToDiary = 0;
    long peakKb = 0; // VmHWM when the window was first drawn
    bool ok = false;
};

long PeakSoFar(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

void End(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    const auto end = Stopwatch::now() + std::chrono::seconds(10);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Stopwatch::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(5000);
    }
}

const std::string kBannerName = "ひよみ帳 起動中...";
const std::string kDiaryName = "ひよみ帳";

Run RunDiary(const std::string& display, const std::string& program) {
    Run run;
    Watcher watcher(display);
    if (!watcher.ok())
        return run;
    const std::string folder = std::filesystem::path(program).parent_path().string();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != std::filesystem::path(program).filename())
            std::filesystem::remove_all(entry.path());
    const auto spawned = Stopwatch::now();
    const pid_t pid = Spawn({program}, {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"}, "/");
    if (pid < 0)
        return run;
    std::optional<Stopwatch::time_point> bannerMapped, bannerUnmapped, diaryMapped;
    xcb_window_t banner = 0, diary = 0;
    while (auto e = watcher.Next(30000)) {
        if (e->kind == Watcher::Kind::Mapped) {
            const std::string name = watcher.Name(e->window);
            if (name == kBannerName) {
                banner = e->window;
                bannerMapped = e->at;
            } else if (name == kDiaryName && bannerMapped && bannerUnmapped) {
                diary = e->window;
                diaryMapped = e->at;
            }
        } else if (e->kind == Watcher::Kind::Unmapped && e->window == banner && bannerMapped) {
            bannerUnmapped = e->at;
        } else if (e->kind == Watcher::Kind::Drawn && diaryMapped && e->window == diary) {
            run.peakKb = PeakSoFar(pid);
            run.toBanner = Millis(*bannerMapped - spawned);
            run.fade = Millis(*bannerUnmapped - *bannerMapped);
            run.bannerToDiary = Millis(*diaryMapped - *bannerUnmapped);
            run.mapped = Millis(*diaryMapped - spawned) - run.fade;
            run.startup = Millis(e->at - spawned) - run.fade;
            run.ok = true;
            break;
        }
    }
    End(pid);
    return run;
}

Run RunYardstick(const std::string& display, const std::string& program, const std::string& title) {
    Run run;
    Watcher watcher(display);
    if (!watcher.ok())
        return run;
    const auto spawned = Stopwatch::now();
    const pid_t pid = Spawn({program}, {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"}, "/");
    if (pid < 0)
        return run;
    std::optional<Stopwatch::time_point> mapped;
    xcb_window_t window = 0;
    while (auto e = watcher.Next(30000)) {
        if (e->kind == Watcher::Kind::Mapped && watcher.Name(e->window) == title) {
            window = e->window;
            mapped = e->at;
        } else if (e->kind == Watcher::Kind::Drawn && mapped && e->window == window) {
            run.peakKb = PeakSoFar(pid);
            run.mapped = Millis(*mapped - spawned);
            run.startup = Millis(e->at - spawned);
            run.ok = true;
            break;
        }
    }
    End(pid);
    return run;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    XServer server;
    if (server.display.empty()) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    // A copy of the program in a folder of its own: it keeps its day files and settings beside it.
    char pattern[] = "/tmp/hiyomicho-bench-startup-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return 1;
    const std::string folder = pattern;
    const std::string program = folder + "/hiyomicho";
    std::filesystem::copy_file(HIYOMICHO_BINARY, program);

    const auto minimalRun = [&] { return RunYardstick(server.display, MINIMAL_BINARY, "minimal"); };
    const auto sameRun = [&] { return RunYardstick(server.display, SAME_WIDGETS_BINARY, "same widgets"); };
    // One untimed start of each first, so that all find the libraries and fonts in the page cache.
    RunDiary(server.display, program);
    minimalRun();
    sameRun();

    std::vector<double> diary, minimal, same, diaryMapped, minimalMapped, sameMapped, toBanner, fade,
        bannerToDiary, diaryRss, minimalRss, sameRss;
    for (int i = 0; i < runs; ++i) {
        const Run d = RunDiary(server.display, program);
        const Run m = minimalRun();
        const Run w = sameRun();
        if (!d.ok || !m.ok || !w.ok) {
            std::fprintf(stderr, "run %d: a window was not drawn (diary %d, minimal %d, same widgets %d)\n",
                         i, d.ok, m.ok, w.ok);
            continue;
        }
        diary.push_back(d.startup);
        diaryMapped.push_back(d.mapped);
        toBanner.push_back(d.toBanner);
        fade.push_back(d.fade);
        bannerToDiary.push_back(d.bannerToDiary);
        minimal.push_back(m.startup);
        minimalMapped.push_back(m.mapped);
        same.push_back(w.startup);
        sameMapped.push_back(w.mapped);
        diaryRss.push_back(static_cast<double>(d.peakKb));
        minimalRss.push_back(static_cast<double>(m.peakKb));
        sameRss.push_back(static_cast<double>(w.peakKb));
    }
    std::filesystem::remove_all(folder);
    if (diary.empty())
        return 1;

    std::printf("start-up: median of %zu runs each, Xvfb without a window manager\n", diary.size());
    std::printf(
        "  diary:   spawn -> banner mapped %.1f ms, banner shown (fade) %.1f ms, banner gone -> diary "
        "mapped %.1f ms\n",
        Median(toBanner), Median(fade), Median(bannerToDiary));
    std::printf("                                      drawn      mapped   peak RSS when drawn\n");
    std::printf("  diary, without the fade          %8.1f ms %8.1f ms %8.0f KB\n", Median(diary),
                Median(diaryMapped), Median(diaryRss));
    std::printf("  minimal Qt Widgets window        %8.1f ms %8.1f ms %8.0f KB\n", Median(minimal),
                Median(minimalMapped), Median(minimalRss));
    std::printf("  same widgets, plain Qt           %8.1f ms %8.1f ms %8.0f KB\n", Median(same),
                Median(sameMapped), Median(sameRss));
    std::printf("  against the minimal window:  time %.2f, memory %.2f\n", Median(diary) / Median(minimal),
                Median(diaryRss) / Median(minimalRss));
    std::printf("  against the same widgets:    time %.2f, memory %.2f (targets 1.0, 1.1); to the map %.2f\n",
                Median(diary) / Median(same), Median(diaryRss) / Median(sameRss),
                Median(diaryMapped) / Median(sameMapped));
    return 0;
}
