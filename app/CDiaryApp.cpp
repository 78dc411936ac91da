#include "CDiaryApp.h"

#include "CSplashDlg.h"

#include <unistd.h>

// The one application object, made before main() runs.
CDiaryApp theApp;

CDiaryApp::CDiaryApp() = default;

bool CDiaryApp::InitInstance() {
    std::string path = ProgramPath();
    path.erase(path.find_last_of('/') + 1); // the directory, with its final separator

    if (::chdir(path.c_str()) != 0) {
        // Not detected, as on the platform the program was made for: day files then go to the
        // directory the program was started in, while the settings stay beside the program.
    }

    m_pszProfileName = path + "hiyomicho.ini";

    CSplashDlg splash;
    m_pMainWnd = &splash;
    splash.DoModal();
    return false;
}
