/*
 * Builds and runs the lock items of the window menu. AppendItems adds one item, chosen by whether
 * UnlockedDiary::Current holds a diary. Handles and Run dispatch the item's command. Lock only
 * records a LockRequest with the new password and returns true so the caller closes the window;
 * ChangeKey changes the password at once and re-asks after a wrong current password. Both first
 * check the engine through MissingEngine, which searches PATH.
 */
#include "DiaryLockMenu.h"

#include "CMenu.h"
#include "LockRequest.h"
#include "MessageBox.h"
#include "NewPasswordWindow.h"
#include "PasswordChange.h"
#include "UnlockedDiary.h"
#include "resource.h"

#include <QApplication>

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace {

const QString kCaption = QStringLiteral("日記の鍵");

// Splits PATH at ':' and tests each folder for an executable `program`; an unset PATH falls back
// to "/usr/bin:/bin", and empty entries are skipped. With PATH "/usr/local/bin::/usr/bin" it tries
// /usr/local/bin/gocryptfs, then /usr/bin/gocryptfs.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Returns true when it has shown the install hint, so the caller stops; false means nothing is
// missing and nothing was shown.
bool TellWhatIsMissing(QWidget* owner) {
    const std::string missing = DiaryLockMenu::MissingEngine();
    if (missing.empty()) {
        return false;
    }
    MessageBox(owner,
               QStringLiteral(
                   "日記に鍵をかけるには %1 が要ります。入れてください:\nsudo apt install gocryptfs fuse3")
                   .arg(QString::fromStdString(missing)),
               kCaption, MB_OK | MB_ICONINFORMATION);
    return true;
}

// Checks run in order (already locked, engine missing, diary not lockable), and each stops with a
// message. Only a password entered twice makes it return true.
bool Lock(QWidget* owner) {
    if (UnlockedDiary::Current()) {
        MessageBox(owner, QStringLiteral("この日記にはもう鍵がかかっています。"), kCaption,
                   MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (TellWhatIsMissing(owner)) {
        return false;
    }
    if (!LockRequest::Lockable()) {
        MessageBox(
            owner,
            QStringLiteral("鍵をかけられるのは --dir で開いた日記だけです (プログラムのフォルダーの日記には"
                           "かけられません)。"),
            kCaption, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    NewPasswordWindow window(
        QStringLiteral("日記に鍵をかける"),
        QStringLiteral("日記の窓を閉じて、日のファイルを鍵のかかったフォルダー (gocryptfs) へ移します。"
                       "移したファイルを一つずつ元と比べてから、元のファイルを消します。"
                       "パスワードを忘れると日記は読めません。"),
        false, owner);
    const auto passwords = window.Ask();
    if (!passwords) {
        return false;
    }
    // The pair's first is always empty here because the window was built without the old-password
    // field; only the new password is stored.
    LockRequest::Current() = {true, passwords->second};
    return true;
}

// Reuses one window across tries; Ask empties its fields after each accepted run, so a retry after
// a wrong current password starts blank.
void ChangeKey(QWidget* owner) {
    const std::optional<UnlockedDiary>& locked = UnlockedDiary::Current();
    if (!locked) {
        MessageBox(owner, QStringLiteral("この日記には鍵がかかっていません。"), kCaption,
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (TellWhatIsMissing(owner)) {
        return;
    }
    NewPasswordWindow window(QStringLiteral("鍵を変える"), QStringLiteral("日記のパスワードを変えます。"),
                             true, owner);
    for (;;) {
        auto passwords = window.Ask();
        if (!passwords) {
            return;
        }
        // The change runs on the UI thread, so only the wait cursor shows that work is under way.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const PasswordChange::Outcome outcome =
            PasswordChange::Change(locked->cipherFolder, passwords->first, passwords->second);
        QApplication::restoreOverrideCursor();
        // Both passwords are zeroed before any outcome is shown, on every path out of this try.
        std::fill(passwords->first.begin(), passwords->first.end(), '\0');
        std::fill(passwords->second.begin(), passwords->second.end(), '\0');
        if (outcome == PasswordChange::Outcome::Changed) {
            MessageBox(owner, QStringLiteral("パスワードを変えました。"), kCaption,
                       MB_OK | MB_ICONINFORMATION);
            return;
        }
        if (outcome == PasswordChange::Outcome::Failed) {
            MessageBox(owner, QStringLiteral("パスワードを変えられませんでした。鍵は元のままです。"),
                       kCaption, MB_OK | MB_ICONSTOP);
            return;
        }
        // Any outcome other than Changed or Failed is taken as a wrong current password, and the
        // loop asks again.
        MessageBox(owner, QStringLiteral("今のパスワードが違います。"), kCaption, MB_OK | MB_ICONWARNING);
    }
}

} // namespace

namespace DiaryLockMenu {

// gocryptfs is checked first, so a system missing both reports only gocryptfs. FUSE counts as
// present only when /dev/fuse is readable and writable and fusermount3 or fusermount is on PATH.
std::string MissingEngine() {
    if (!OnPath("gocryptfs")) {
        return "gocryptfs";
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0 || !(OnPath("fusermount3") || OnPath("fusermount"))) {
        return "FUSE (fuse3)";
    }
    return {};
}

void AppendItems(CMenu& menu) {
    // Checked each time the menu is built, so installing the engine while the program runs changes
    // the label next time.
    const bool available = MissingEngine().empty();
    if (UnlockedDiary::Current()) {
        menu.AppendMenu(MF_STRING, IDM_CHANGE_KEY,
                        available ? QStringLiteral("鍵を変える(&K)...")
                                  : QStringLiteral("鍵を変える(&K)... (gocryptfs と fuse3 が要ります)"));
    } else {
        menu.AppendMenu(MF_STRING, IDM_LOCK,
                        available
                            ? QStringLiteral("日記に鍵をかける(&L)...")
                            : QStringLiteral("日記に鍵をかける(&L)... (gocryptfs と fuse3 が要ります)"));
    }
}

// The low four bits are masked off before comparing, so a command of IDM_LOCK with any of those
// bits set still counts as the lock item.
bool Handles(UINT command) {
    return (command & 0xFFF0) == IDM_LOCK || (command & 0xFFF0) == IDM_CHANGE_KEY;
}

// Every command that is not the lock item goes to ChangeKey, so this is meant to be called only
// after Handles. Changing the key never closes the window, so it returns false.
bool Run(UINT command, QWidget* owner) {
    if ((command & 0xFFF0) == IDM_LOCK) {
        return Lock(owner);
    }
    ChangeKey(owner);
    return false;
}

} // namespace DiaryLockMenu
