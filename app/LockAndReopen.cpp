/*
 * Carries out a pending lock request after the diary window has closed. The plain diary is locked
 * on a worker thread while this thread keeps handling paint events. The password and the request
 * are then cleared, the outcome is shown, and the program replaces itself with a new run on the
 * same folder.
 */
#include "LockAndReopen.h"

#include "CWinApp.h"
#include "LockRequest.h"
#include "MessageBox.h"
#include "PlainDiaryLocker.h"

#include <QApplication>

#include <algorithm>
#include <future>
#include <unistd.h>

void LockAndReopen(const std::string& diaryFolder) {
    LockRequest& request = LockRequest::Current();
    if (!request.pending) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The lambda holds diaryFolder and request by reference; both outlive the task, because get()
    // is awaited below.
    auto locking =
        std::async(std::launch::async, [&] { return PlainDiaryLocker::Lock(diaryFolder, request.password); });
    // Polls every 20 ms and handles only non-input events, so windows repaint and the wait cursor
    // shows while clicks and keys wait.
    while (locking.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    PlainDiaryLocker::Result result = locking.get();
    QApplication::restoreOverrideCursor();
    // The password's characters are overwritten before the request is reset.
    std::fill(request.password.begin(), request.password.end(), '\0');
    request = {};

    const QString caption = QStringLiteral("日記の鍵");
    if (!result.locked) {
        MessageBox(nullptr,
                   QStringLiteral("日記に鍵をかけられませんでした。\n%1")
                       .arg(QString::fromStdString(result.message)),
                   caption, MB_OK | MB_ICONSTOP);
    } else {
        QString text = QStringLiteral("日記に鍵をかけました。");
        if (!result.masterKey.empty()) {
            text +=
                QStringLiteral("\n\nマスターキー (パスワードを忘れたとき、これで日記を開けます):\n\n%1\n\n"
                               "書き留めて、日記とは別の安全な所にしまってください。この表示は一度だけです。")
                    .arg(QString::fromStdString(result.masterKey));
        }
        if (!result.message.empty()) {
            text += QStringLiteral("\n\n") + QString::fromStdString(result.message);
        }
        MessageBox(nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
        // The master key is overwritten once the box has shown it.
        std::fill(result.masterKey.begin(), result.masterKey.end(), '\0');
    }
    // The same diary again, now asking for its password (or plain as it was).
    const std::string program = CWinApp::ProgramPath();
    // --dir makes the new run treat the folder as named, so a locked diary is unlocked there
    // rather than passed over for another folder.
    const char* argv[] = {program.c_str(), "--dir", diaryFolder.c_str(), nullptr};
    ::execv(program.c_str(), const_cast<char* const*>(argv));
}
