#pragma once
// Helpers for driving dialogs whose DoModal() runs a nested loop: the test's steps run inside that
// loop, and the dialog is ended afterwards whatever the steps did, so a failing test never hangs.
#include "CDialog.h"
#include "CWinApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

constexpr int kEndedByTest = -2;

// Runs `steps` early in the dialog's run, then ends the run if it still goes. A timer and not a
// posted call, so that the steps may wait for events posted meanwhile.
inline INT_PTR RunModal(CDialog& dialog, const std::function<void()>& steps) {
    QTimer::singleShot(1, Qt::PreciseTimer, [&dialog, steps] {
        steps();
        if (dialog.IsModalRunning()) {
            dialog.EndDialog(kEndedByTest);
        }
    });
    return dialog.DoModal();
}

// Where a key press goes: the window's focus widget, or the window itself.
inline QWidget* KeyTarget(CWnd& window) {
    QWidget* w = window.GetSafeHwnd();
    return w->focusWidget() != nullptr ? w->focusWidget() : w;
}

// Lets the event loop run for a while (timers, queued shows).
inline void Pump(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Processes events until `done` holds or the time is up; true when it held.
inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
