#include "ModalBoxForward.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

QWidget* WidgetOf(QWindow* window) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window) {
            return widget;
        }
    }
    return nullptr;
}

// Whether `window` is owned by `owner`: its parent window or its transient parent, at any depth.
bool OwnedBy(const QWidget* window, const QWidget* owner) {
    for (int depth = 0; window != nullptr && depth < 32; ++depth) {
        const QWidget* next = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
        if (next == nullptr && window->windowHandle() != nullptr &&
            window->windowHandle()->transientParent() != nullptr) {
            next = WidgetOf(window->windowHandle()->transientParent());
        }
        if (next == owner) {
            return true;
        }
        window = next;
    }
    return false;
}

// A shown dialog that `owner` disabled itself for (the platform's modal run); the innermost when
// that one is held up in turn.
QWidget* OwnedDialogOf(QWidget* owner) {
    for (int depth = 0; owner != nullptr && !owner->isEnabled() && depth < 32; ++depth) {
        QWidget* found = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget == owner || !widget->isVisible()) {
                continue;
            }
            // The platform's dialogs are owned through their transient parent, not as children (Qt
            // would disable a child with its owner).
            const bool child = widget->parentWidget() != nullptr && widget->parentWidget()->window() == owner;
            const bool owned = widget->windowHandle() != nullptr && owner->windowHandle() != nullptr &&
                               widget->windowHandle()->transientParent() == owner->windowHandle();
            if (child || owned) {
                found = widget;
            }
        }
        if (found == nullptr) {
            return depth == 0 ? nullptr : owner;
        }
        owner = found;
    }
    return owner;
}

} // namespace

ModalBoxForward::ModalBoxForward(QObject* parent) : QObject(parent) {
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ModalBoxForward::Activated);
}

QWidget* ModalBoxForward::BlockerOf(QWindow* window) {
    QWidget* widget = window != nullptr ? WidgetOf(window) : nullptr;
    if (widget == nullptr) {
        return nullptr;
    }
    // A box run by Qt (the message boxes) holds up every other window but its own.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal != widget && !OwnedBy(widget, modal)) {
            return modal;
        }
        return nullptr;
    }
    QWidget* dialog = OwnedDialogOf(widget);
    return dialog != widget ? dialog : nullptr;
}

void ModalBoxForward::Activated(QWindow* window) {
    QPointer<QWidget> blocker = BlockerOf(window);
    if (blocker == nullptr) {
        return;
    }
    // After the activation has run its course, or the window manager's click would win.
    QTimer::singleShot(0, this, [blocker] {
        if (blocker != nullptr && blocker->isVisible()) {
            blocker->raise();
            blocker->activateWindow();
        }
    });
}
