#include "CDiaryApp.h"

#include "CSplashDlg.h"
#include "DiaryLocation.h"
#include "DiaryUnlock.h"
#include "LockAndReopen.h"
#include "LockRequest.h"
#include "MachineSettings.h"
#include "MessageBox.h"

#include <memory>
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
    std::string folder = location.folder;
    m_pszProfileName = location.settingsFile;
    std::unique_ptr<DiaryUnlock> unlock;
    if (GocryptfsMount::IsCipherFolder(folder)) {
        unlock = std::make_unique<DiaryUnlock>(folder);
        if (!unlock->Open()) {
            return false;
        }
        folder = unlock->Folder();
        if (!location.named) {
            // Never in plain beside the cipher files, where a sync tool would carry it.
            m_pszProfileName = MachineSettings::Path();
            MachineSettings::Prepare(m_pszProfileName, folder);
        }
    }
    const std::string path = folder + "/";

    if (::chdir(path.c_str()) != 0) {
        if (location.named || unlock) {
            // A named or locked diary is never replaced by whatever folder the program was started in.
            MessageBox(nullptr, QString::fromStdString("日記のフォルダーを開けません: " + location.folder),
                       QString::fromStdString(m_pszAppName), MB_OK | MB_ICONSTOP);
            return false;
        }
        // Not detected, as on the platform the program was made for: day files then go to the
        // directory the program was started in, while the settings stay beside the program.
    }

    LockRequest::Lockable() = location.named && !unlock;

    CSplashDlg splash;
    m_pMainWnd = &splash;
    splash.DoModal();
    if (unlock) {
        // Everything is written and closed; the working directory must leave the mount too.
        [[maybe_unused]] const int left = ::chdir("/");
        unlock->Close();
    }
    if (LockRequest::Current().pending) {
        LockAndReopen(location.folder);
    }
    return false;
}
