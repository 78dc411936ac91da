#pragma once
// A Japanese input method for one test's X display, with the anthy engine typing hiragana, on a
// D-Bus session of its own, its settings and caches in a folder of its own: ibus (settings through
// gsettings, in a key file) or fcitx5 (a profile with anthy after the keyboard, turned on per text
// box with `fcitx5-remote -o`). Needs DISPLAY set (DesktopSession does).
#include "ChildProcess.h"
#include "DesktopSession.h"
#include "SessionBus.h"
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

enum class InputMethodFramework { IBus, Fcitx5 };

class InputMethodSession {
public:
    explicit InputMethodSession(InputMethodFramework framework = InputMethodFramework::IBus)
        : m_framework(framework) {
        const char* path = std::getenv("PATH");
        // The anthy engine is a Python program run as "python3" from PATH and needs the system's
        // Python with its GObject bindings, not one a version manager puts first.
        m_env = {"XDG_CONFIG_HOME=" + m_home.file("config"), "XDG_CACHE_HOME=" + m_home.file("cache"),
                 "GSETTINGS_BACKEND=keyfile",
                 std::string("PATH=/usr/bin:/bin") + (path != nullptr ? std::string(":") + path : "")};
        m_bus = std::make_unique<SessionBus>(m_env, m_home.path());
        if (m_bus->address().empty()) {
            m_problem = "dbus-daemon did not start";
            return;
        }
        m_env.push_back("DBUS_SESSION_BUS_ADDRESS=" + m_bus->address());
        if (framework == InputMethodFramework::Fcitx5) {
            StartFcitx5();
            return;
        }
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
        if (m_framework == InputMethodFramework::Fcitx5) {
            env.push_back("QT_IM_MODULE=fcitx");
            return env;
        }
        env.push_back("QT_IM_MODULE=ibus");
        env.push_back("IBUS_ADDRESS=" + m_address);
        return env;
    }

    // Turns the input method on for the text box that has the focus: fcitx5 starts with the
    // keyboard, ibus with the engine already on. False when the input method did not take it.
    bool TurnOn() const {
        if (m_framework == InputMethodFramework::IBus)
            return true;
        return WaitFor(
            [&] {
                Run("fcitx5-remote -o");
                return Output("fcitx5-remote") == "2\n"; // 2: active
            },
            15000ms);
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

    // Only the addons that a Qt program on X needs: the others would look for a panel, a tray,
    // notifications.
    void StartFcitx5() {
        m_env.push_back("XDG_DATA_HOME=" + m_home.file("data"));
        const std::string profile = "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=anthy\n\n"
                                    "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                                    "[Groups/0/Items/1]\nName=anthy\nLayout=\n\n"
                                    "[GroupOrder]\n0=Default\n";
        std::filesystem::create_directories(m_home.file("config/fcitx5"));
        m_home.write("config/fcitx5/profile", profile);
        m_daemon =
            std::make_unique<Child>(std::vector<std::string>{"fcitx5", "--disable=all",
                                                             "--enable=dbus,dbusfrontend,xcb,keyboard,anthy"},
                                    m_env, m_home.path(), -1, m_home.file("fcitx5.log"));
        // Ready once it answers on the bus with anthy loaded as the current group's second method.
        const bool ready = WaitFor(
            [&] {
                return !m_daemon->running() ||
                       m_home.read("fcitx5.log").find("Loaded addon anthy") != std::string::npos;
            },
            30000ms);
        if (!ready || !m_daemon->running() || !WaitFor([&] { return Run("fcitx5-remote"); }, 15000ms))
            m_problem = "fcitx5 did not come up with anthy; fcitx5 said:\n" + m_home.read("fcitx5.log");
    }

    InputMethodFramework m_framework;
    TempDir m_home;
    std::vector<std::string> m_env;
    std::string m_address;
    std::string m_problem;
    // Ended in reverse order: the input method before its bus.
    std::unique_ptr<SessionBus> m_bus;
    std::unique_ptr<Child> m_daemon;
};
