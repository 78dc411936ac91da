#include "ErrorGuard.h"

#include "CWinApp.h"
#include "CWnd.h"
#include "FileException.h"
#include "MessageBox.h"

#include <QWidget>

#include <exception>

void ShowErrorBox(CWnd* window, const QString& text) {
    CWinApp* app = AfxGetApp();
    const QString caption = app != nullptr ? QString::fromStdString(app->m_pszAppName) : QString();
    // The box belongs to the window whose message failed while that window is on the screen, and
    // to the main window otherwise (a window being destroyed is already hidden).
    QWidget* owner = window != nullptr ? window->GetSafeHwnd() : nullptr;
    if ((owner == nullptr || !owner->window()->isVisible()) && app != nullptr && app->m_pMainWnd != nullptr) {
        owner = app->m_pMainWnd->GetSafeHwnd();
    }
    if (owner != nullptr && !owner->window()->isVisible()) {
        owner = nullptr;
    }
    MessageBox(owner, text, caption, MB_ICONSTOP | MB_OK);
}

bool RunGuarded(CWnd* window, const std::function<void()>& body) {
    QString text;
    try {
        body();
        return true;
    } catch (const CFileException& e) {
        text = QString::fromStdString(e.ErrorMessage());
    } catch (const std::exception& e) {
        text = QStringLiteral("予期しないエラーが発生しました。\n%1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        text = QStringLiteral("予期しないエラーが発生しました。");
    }
    // Shown outside the catch block, so that a handler that throws again while the box is open is
    // a new error and not a rethrow of this one.
    try {
        ShowErrorBox(window, text);
    } catch (...) {
        // Nothing may leave into Qt; a box that cannot be shown is lost.
    }
    return false;
}
