#pragma once
// A Wayland desktop of its own for one test: weston on its headless back end, with its socket in a
// runtime directory of its own, so that tests running side by side never meet.
#include "ChildProcess.h"
#include "TempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class WaylandCompositor {
public:
    WaylandCompositor() {
        // mkdtemp made the directory 0700, as a runtime directory must be.
        m_weston = std::make_unique<Child>(
            std::vector<std::string>{"weston", "--backend=headless-backend.so", "--socket=" + kSocket,
                                     "--idle-time=0"},
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + m_runtime.path(), "WAYLAND_DISPLAY=", "DISPLAY="},
            m_runtime.path(), -1, m_logs.file("weston.log"));
        const auto started = std::chrono::steady_clock::now();
        while (m_weston->running() && !std::filesystem::exists(m_runtime.file(kSocket)) &&
               std::chrono::steady_clock::now() - started < 15s) {
            std::this_thread::sleep_for(20ms);
        }
    }
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    bool ready() { return m_weston->running() && std::filesystem::exists(m_runtime.file(kSocket)); }
    std::string log() const { return m_logs.read("weston.log"); }

    // What a program of a Wayland desktop session finds in its environment.
    std::vector<std::string> ClientEnvironment() const {
        return {"XDG_RUNTIME_DIR=" + m_runtime.path(), "WAYLAND_DISPLAY=" + kSocket,
                "XDG_SESSION_TYPE=wayland"};
    }

private:
    inline static const std::string kSocket = "hiyomicho-test-wayland";
    TempDir m_runtime;
    TempDir m_logs;
    std::unique_ptr<Child> m_weston;
};
