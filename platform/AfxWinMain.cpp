#include "CWinApp.h"
#include "CWnd.h"
#include "ErrorGuard.h"
#include "PlatformSetup.h"
#include "SessionEnd.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
std::string DisplayName(const std::string& programPath) {
    std::string name = programPath.substr(programPath.find_last_of('/') + 1);
    const std::string::size_type dot = name.find_last_of('.');
    if (dot != std::string::npos && dot != 0) {
        name.erase(dot);
    }
    return name;
}
// While the Qt application is being made: a platform that cannot be reached ends the program with
// one line the person can read, in place of Qt's abort and its lines about platform plugins. What
// else Qt says meanwhile is passed on once the application stands; what the display libraries
// print themselves while they try (libwayland's complaints) is not.
class DisplayGuard {
public:
    DisplayGuard() {
        s_previous = qInstallMessageHandler(&DisplayGuard::Handle);
        std::fflush(stderr);
        s_stderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (s_stderr >= 0 && quiet >= 0) {
            ::dup2(quiet, STDERR_FILENO);
        }
        if (quiet >= 0) {
            ::close(quiet);
        }
    }
    ~DisplayGuard() {
        RestoreStderr();
        qInstallMessageHandler(s_previous);
        for (const Message& m : s_held) {
            if (s_previous != nullptr) {
                s_previous(m.type, QMessageLogContext(), m.text);
            } else {
                std::fprintf(stderr, "%s\n", m.text.toLocal8Bit().constData());
            }
        }
        s_held.clear();
    }
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

private:
    struct Message {
        QtMsgType type;
        QString text;
    };
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtFatalMsg) {
            s_held.push_back({type, text});
            return;
        }
        RestoreStderr();
        std::fputs(NoDisplayMessage().c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    static std::string NoDisplayMessage() {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) {
            return "ひよみ帳: 画面がありません (DISPLAY "
                   "が設定されていません)。デスクトップのセッションから起動してください。\n";
        }
        const std::string named = display != nullptr && *display != '\0'
                                      ? std::string("DISPLAY=") + display
                                      : std::string("WAYLAND_DISPLAY=") + wayland;
        return "ひよみ帳: 画面 (" + named +
               ") に接続できません。デスクトップのセッションから起動してください。\n";
    }

    static void RestoreStderr() {
        if (s_stderr >= 0) {
            std::fflush(stderr);
            ::dup2(s_stderr, STDERR_FILENO);
            ::close(s_stderr);
            s_stderr = -1;
        }
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline int s_stderr = -1;
    static inline std::vector<Message> s_held;
};

} // namespace

int AfxWinMain(int argc, char** argv) {
    ChoosePlatformPlugin();
    auto guard = std::make_unique<DisplayGuard>();
    QApplication qtApp(argc, argv);
    guard.reset();
    SetUpPlatform(qtApp);
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
    app->m_pszAppName = DisplayName(CWinApp::ProgramPath());
    // The default until start-up names the real file; never read.
    app->m_pszProfileName = app->m_pszAppName + ".INI";
    WatchForSessionEnd();

    // Start-up runs every window of the program as a nested modal run and returns when the last has
    // closed; whatever it answers, there is no loop of the application's own to enter.
    RunGuarded(nullptr, [&] { app->InitInstance(); });
    int status = 0;
    RunGuarded(nullptr, [&] { status = app->ExitInstance(); });
    return status;
}
