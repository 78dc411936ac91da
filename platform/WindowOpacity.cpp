#include "WindowOpacity.h"

#include "CWnd.h"

#include <QGuiApplication>
#include <QWidget>

namespace {
std::optional<WindowOpacityFunction>& Override() {
    static std::optional<WindowOpacityFunction> function;
    return function;
}

bool SetOpacity(CWnd& window, int alpha) {
    QWidget* w = window.GetSafeHwnd();
    if (w == nullptr) {
        return false;
    }
    w->setWindowOpacity(alpha / 255.0);
    return true;
}

// A Wayland compositor decides on windows' opacity by itself and takes no request for it from a
// client (Qt warns at every try). The request is taken and changes nothing on the screen, as on an
// X server without a compositing manager; what waits for the fade (the banner) goes on all the same.
bool LeaveOpacityToTheCompositor(CWnd& window, int) {
    return window.GetSafeHwnd() != nullptr;
}
} // namespace

void SetWindowOpacityFunctionForTests(std::optional<WindowOpacityFunction> function) {
    Override() = std::move(function);
}

WindowOpacityFunction LookUpWindowOpacityFunction() {
    if (Override()) {
        return *Override();
    }
    // X11 (through the compositor's opacity property) and the off-screen platform keep a window's
    // opacity; the others offer no such thing to a client.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform == QLatin1String("offscreen") ||
        platform == QLatin1String("windows") || platform == QLatin1String("cocoa")) {
        return SetOpacity;
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        return LeaveOpacityToTheCompositor;
    }
    return {};
}
