#include "CWinApp.h"
#include "CWnd.h"
#include "ErrorGuard.h"
#include "PlatformSetup.h"
#include "SessionEnd.h"

#include <QApplication>

namespace {
std::string DisplayName(const std::string& programPath) {
    std::string name = programPath.substr(programPath.find_last_of('/') + 1);
    const std::string::size_type dot = name.find_last_of('.');
    if (dot != std::string::npos && dot != 0) {
        name.erase(dot);
    }
    return name;
}
} // namespace

int AfxWinMain(int argc, char** argv) {
    ChoosePlatformPlugin();
    QApplication qtApp(argc, argv);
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
