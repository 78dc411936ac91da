#include "CDiaryApp.h"

#include "CSplashDlg.h"
#include "DiaryLocation.h"
#include "MessageBox.h"

#include <unistd.h>

// The one application object, made before main() runs.
CDiaryApp theApp;

CDiaryApp::CDiaryApp() = default;

bool CDiaryApp::InitInstance() {
    const DiaryLocation& location = DiaryLocation::Current();
    std::string error;
    if (!location.Prepare(error)) {
        MessageBox(nullptr, QString::fromStdString(error), QString::fromStdString(m_pszAppName),
                   MB_OK | MB_ICONSTOP);
        return false;
    }
    const std::string path = location.folder + "/";

    if (::chdir(path.c_str()) != 0) {
        if (location.named) {
            // A named diary is never replaced by whatever folder the program was started in.
            MessageBox(nullptr, QString::fromStdString("日記のフォルダーを開けません: " + location.folder),
                       QString::fromStdString(m_pszAppName), MB_OK | MB_ICONSTOP);
            return false;
        }
        // Not detected, as on the platform the program was made for: day files then go to the
        // directory the program was started in, while the settings stay beside the program.
    }

    m_pszProfileName = location.settingsFile;

    CSplashDlg splash;
    m_pMainWnd = &splash;
    splash.DoModal();
    return false;
}
