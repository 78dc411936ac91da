#pragma once
// A Japanese input method for one test's X display: ibus with the anthy engine on a D-Bus session of
// its own, its settings (through gsettings, in a key file) and caches in a folder of its own, anthy
// set to type hiragana. Needs DISPLAY set (DesktopSession does).
#include "ChildProcess.h"
#include "DesktopSession.h"
#include "TempDir.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

class InputMethodSession {
public:
    InputMethodSession() {
        const char* path = std::getenv("PATH");
        // The anthy engine is a Python program run as "python3" from PATH and needs the system's
        // Python with its GObject bindings, not one a version manager puts first.
        m_env = {"XDG_CONFIG_HOME=" + m_home.file("config"), "XDG_CACHE_HOME=" + m_home.file("cache"),
                 "GSETTINGS_BACKEND=keyfile",
                 std::string("PATH=/usr/bin:/bin") + (path != nullptr ? std::string(":") + path : "")};
        if (!StartBus()) {
            m_problem = "dbus-daemon did not start";
            return;
        }
        m_env.push_back("DBUS_SESSION_BUS_ADDRESS=" + m_busAddress);
        if (!Run("gsettings set org.freedesktop.ibus.engine.anthy.common input-mode 0") || // hiragana
            !Run("gsettings set org.freedesktop.ibus.general preload-engines \"['anthy']\"")) {
            m_problem = "gsettings could not set anthy's input mode";
            return;
        }
        m_daemon = std::make_unique<Child>(std::vector<std::string>{"ibus-daemon", "--panel=disable",
                                                                    "--emoji-extension=disable",
                                                                    "--cache=none", "--replace"},
                                           m_env, m_home.path(), -1, m_home.file("ibus.log"));
        // Set once the daemon answers and the engine's process has come up and registered.
        const bool engineSet = WaitFor(
            [&] {
                if (!m_daemon->running())
                    return true;
                Run("ibus engine anthy");
                return Output("ibus engine") == "anthy\n";
            },
            15000ms);
        if (!engineSet || !m_daemon->running()) {
            m_problem = "ibus did not take the anthy engine; ibus said:\n" + m_home.read("ibus.log");
            return;
        }
        m_address = Output("ibus address");
        while (!m_address.empty() && m_address.back() == '\n')
            m_address.pop_back();
    }
    InputMethodSession(const InputMethodSession&) = delete;
    InputMethodSession& operator=(const InputMethodSession&) = delete;

    // Empty once the input method is ready; otherwise what went wrong.
    const std::string& problem() const { return m_problem; }

    // What a program needs to type through this input method with Qt.
    std::vector<std::string> ClientEnvironment() const {
        std::vector<std::string> env = m_env;
        env.push_back("QT_IM_MODULE=ibus");
        env.push_back("IBUS_ADDRESS=" + m_address);
        return env;
    }

private:
    // The command's standard output, run with this session's environment.
    std::string Output(const std::string& command) const { return Capture(Prefix() + command); }
    bool Run(const std::string& command) const {
        return ::system((Prefix() + command + " >/dev/null 2>&1").c_str()) == 0;
    }
    std::string Prefix() const {
        std::string prefix = "env";
        for (const std::string& variable : m_env)
            prefix += " '" + variable + "'";
        return prefix + " ";
    }

    // A session bus of its own: the address comes on descriptor 3 once it listens.
    bool StartBus() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        m_bus = std::make_unique<Child>(std::vector<std::string>{"dbus-daemon", "--session", "--nofork",
                                                                 "--nopidfile", "--print-address=3"},
                                        m_env, m_home.path(), fds[1]);
        ::close(fds[1]);
        pollfd poller{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&poller, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            m_busAddress += c;
        ::close(fds[0]);
        return !m_busAddress.empty() && m_bus->running();
    }

    TempDir m_home;
    std::vector<std::string> m_env;
    std::string m_busAddress;
    std::string m_address;
    std::string m_problem;
    // Ended in reverse order: the input method before its bus.
    std::unique_ptr<Child> m_bus;
    std::unique_ptr<Child> m_daemon;
};
