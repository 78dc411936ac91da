/*
 * Unlocks a gocryptfs diary through windows. Open finds the mount point, then clears or takes over
 * any mount that was left behind; only when none was left does it ask for the password in
 * DiaryKeyWindow, whose callback tries each password against the mount. Once mounted, the recovery
 * files are kept inside the mount and UnlockedDiary records it. Close clears that record and
 * unmounts, and the destructor calls Close.
 */
#include "DiaryUnlock.h"

#include "CWinApp.h"
#include "DiaryKeyWindow.h"
#include "MachineId.h"
#include "MessageBox.h"
#include "RecoveryPlace.h"
#include "UnlockedDiary.h"

namespace {

void ReportFailure(const std::string& message) {
    // The caption falls back to the program name when there is no application object.
    const CWinApp* app = AfxGetApp();
    MessageBox(nullptr, QString::fromStdString(message),
               QString::fromStdString(app != nullptr ? app->m_pszAppName : std::string("hiyomicho")),
               MB_OK | MB_ICONSTOP);
}

} // namespace

DiaryUnlock::DiaryUnlock(const std::string& cipherFolder) : m_cipherFolder(cipherFolder) {}

DiaryUnlock::~DiaryUnlock() {
    Close();
}

bool DiaryUnlock::Open() {
    std::string error;
    const std::string mountPoint = GocryptfsMount::MountPointFor(m_cipherFolder, error);
    if (mountPoint.empty()) {
        ReportFailure(error);
        return false;
    }
    m_mount = std::make_unique<GocryptfsMount>(m_cipherFolder, mountPoint);
    const GocryptfsMount::Leftover leftover = m_mount->ClearLeftover(error);
    if (leftover == GocryptfsMount::Leftover::Failed) {
        ReportFailure(error);
        return false;
    }
    // A mount that was taken over is already open, so the password is asked only when nothing was
    // left.
    if (leftover == GocryptfsMount::Leftover::None) {
        const std::string name = m_cipherFolder.substr(m_cipherFolder.find_last_of('/') + 1);
        DiaryKeyWindow window(QString::fromStdString(name),
                              [this](const std::string& password, std::string& message) {
                                  const GocryptfsMount::Result result = m_mount->Mount(password);
                                  message = result.message;
                                  switch (result.outcome) {
                                  case GocryptfsMount::Outcome::Mounted:
                                      return DiaryKeyWindow::Answer::Unlocked;
                                  case GocryptfsMount::Outcome::WrongPassword:
                                      return DiaryKeyWindow::Answer::WrongPassword;
                                  case GocryptfsMount::Outcome::Failed:
                                      break;
                                  }
                                  return DiaryKeyWindow::Answer::Failed;
                              });
        if (!window.Ask()) {
            return false;
        }
    }
    RecoveryPlace::KeepInside(m_mount->MountPoint(), MachineId::Read());
    UnlockedDiary::Set(UnlockedDiary{m_mount->CipherFolder(), m_mount->MountPoint()});
    return true;
}

void DiaryUnlock::Close() {
    // Does nothing when Open never made a mount or the mount is not mounted.
    if (m_mount && m_mount->Mounted()) {
        UnlockedDiary::Set(std::nullopt);
        m_mount->Unmount();
    }
}
