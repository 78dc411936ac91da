// Geometry of windows: outer rectangles for top-level windows, client rectangles for controls.
#include "CWnd.h"

#include "WindowWidget.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {
Rect ToRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Wayland tells a client nothing of where its windows are (Qt reports them all at the origin).
bool WindowPositionsKnown() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Whether the window manager frames the window as in the normal state: a minimised window keeps the
// frame of the state it returns to, while a maximised (or full-screen) one often has a thinner one.
bool HasNormalFrame(const QWidget& w) {
    return (w.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

QRect ClientWithin(const QRect& outer, const QMargins& frame) {
    const QRect client = outer.marginsRemoved(frame);
    return {client.left(), client.top(), std::max(0, client.width()), std::max(0, client.height())};
}
} // namespace

void CWnd::MoveWindow(const QRect& rect, bool repaint) {
    MoveWindow(rect.x(), rect.y(), rect.width(), rect.height(), repaint);
}

void CWnd::MoveWindow(int x, int y, int width, int height, bool repaint) {
    QWidget* w = GetSafeHwnd();
    if (w == nullptr) {
        return;
    }
    const QRect rect(x, y, std::max(0, width), std::max(0, height));
    if (!IsTopLevel()) {
        w->setGeometry(rect);
    } else {
        // Without a known frame the rectangle is taken as the client's for now and applied again,
        // frame subtracted, once the window manager has framed the window.
        const bool framed = (m_style & ws::CAPTION) != 0 || (m_style & ws::THICKFRAME) != 0;
        if (framed && !m_frameKnown) {
            m_pendingOuter = rect;
        } else {
            m_pendingOuter.reset();
        }
        ApplyOuterGeometry(rect);
        m_requestedTopLeft = rect.topLeft();
        m_moved = true;
    }
    if (repaint) {
        w->update();
    }
}

void CWnd::ApplyOuterGeometry(const QRect& outer) {
    QWidget* w = GetSafeHwnd();
    const QRect client = ClientWithin(outer, NormalFrame());
    if (m_fixedSize) {
        w->setFixedSize(client.size());
    }
    w->setGeometry(client);
    // Qt tells a hidden window of its new size only when it is shown; the layout needs it now.
    ReportClientSize(false);
}

void CWnd::ReportClientSize(bool force) {
    QWidget* w = GetSafeHwnd();
    if (w == nullptr || !IsTopLevel()) {
        return;
    }
    const bool minimized = w->isMinimized();
    const QSize size = minimized ? QSize(0, 0) : w->size();
    if (!force && size == m_reportedClient && minimized == m_reportedMinimized) {
        return;
    }
    m_reportedClient = size;
    m_reportedMinimized = minimized;
    const UINT type = minimized ? SIZE_MINIMIZED : w->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessage(Message::Size(type, size.width(), size.height()));
}

void CWnd::FrameMayHaveChanged() {
    QWidget* w = GetSafeHwnd();
    if (w == nullptr || !IsTopLevel() || !w->isVisible()) {
        return;
    }
    // Asked of the window itself: the widget keeps the frame it saw at its last move, and a window
    // that the window manager frames where it stands never moves.
    QMargins frame;
    if (const QWindow* handle = w->windowHandle()) {
        frame = handle->frameMargins();
    } else {
        const QRect outer = w->frameGeometry();
        const QRect client = w->geometry();
        frame = QMargins(client.left() - outer.left(), client.top() - outer.top(),
                         outer.right() - client.right(), outer.bottom() - client.bottom());
    }
    // Until the window manager has framed the window and published the frame's extents, Qt works
    // the margins out from the window itself: no left or top side, but a right or bottom one while
    // a resize is still on its way through the window manager. Taken for the frame, that put a
    // dialog centred by it a title bar's height too high on a loaded machine.
    if (frame.left() <= 0 && frame.top() <= 0 && !m_frameKnown) {
        return; // not framed (yet)
    }
    const bool firstKnown = !m_frameKnown;
    const bool normalState = w->windowState() == Qt::WindowNoState;
    // A frame first seen on a minimised window (started minimised) is the normal one: the rectangle
    // waiting for it is applied at once on the restore, not when the watch for another frame ends.
    if (!HasNormalFrame(*w) && firstKnown) {
        m_frameSeenOutsideNormal = true;
    }
    // Back in the normal state, the window manager still reports for a while the frame of the state
    // it left (a maximised window's is thinner): a rectangle waiting for the normal frame waits for
    // a frame that differs, or for the end of the watch (FrameWatchEnded).
    if (normalState && m_frameSeenOutsideNormal && !m_normalFrame && m_pendingOuter && frame == m_frame) {
        return;
    }
    if (!m_frameKnown || frame != m_frame || (normalState && m_normalFrame != frame)) {
        const QMargins previousNormal = NormalFrame();
        m_frame = frame;
        m_frameKnown = true;
        if (normalState) {
            m_normalFrame = frame;
            // Still where the rectangle put it with the frame known then: put it again.
            if (m_appliedOuter && w->geometry() == ClientWithin(*m_appliedOuter, previousNormal)) {
                ApplyOuterGeometry(*m_appliedOuter);
            } else {
                m_appliedOuter.reset();
            }
        }
        ApplyMinimumSize();
    }
    if (m_pendingOuter && normalState) {
        const QRect pending = *m_pendingOuter;
        m_pendingOuter.reset();
        m_appliedOuter = pending;
        ApplyOuterGeometry(pending);
    }
    if (firstKnown && m_awaitingFrame) {
        m_awaitingFrame = false;
        FrameBecameKnown();
    }
}

void CWnd::FrameWatchEnded() {
    m_appliedOuter.reset();
    QWidget* w = GetSafeHwnd();
    if (m_pendingOuter && m_frameKnown && w != nullptr && w->windowState() == Qt::WindowNoState) {
        // The normal frame is the one the other state had after all.
        m_normalFrame = m_frame;
        const QRect pending = *m_pendingOuter;
        m_pendingOuter.reset();
        ApplyOuterGeometry(pending);
        ApplyMinimumSize();
    }
}

void CWnd::QueryMinMaxInfo() {
    MinMaxInfo info;
    SendMessage(Message::GetMinMaxInfo(&info));
    m_minTrackOuter = QSize(info.minTrackWidth, info.minTrackHeight);
    ApplyMinimumSize();
}

void CWnd::ApplyMinimumSize() {
    QWidget* w = GetSafeHwnd();
    if (w == nullptr || m_fixedSize || m_minTrackOuter.isEmpty()) {
        return;
    }
    const QMargins frame = NormalFrame();
    w->setMinimumSize(std::max(0, m_minTrackOuter.width() - frame.left() - frame.right()),
                      std::max(0, m_minTrackOuter.height() - frame.top() - frame.bottom()));
}

QRect CWnd::GetWindowRect() const {
    QWidget* w = GetSafeHwnd();
    if (w == nullptr) {
        return {};
    }
    if (!IsTopLevel()) {
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    }
    if (m_pendingOuter) {
        return *m_pendingOuter;
    }
    return w->geometry().marginsAdded(m_frame);
}

QRect CWnd::GetClientRect() const {
    QWidget* w = GetSafeHwnd();
    return w != nullptr ? QRect(QPoint(0, 0), w->size()) : QRect();
}

WindowPlacementRecord CWnd::GetWindowPlacement() const {
    if (m_placementSnapshot) {
        return *m_placementSnapshot;
    }
    WindowPlacementRecord record;
    QWidget* w = GetSafeHwnd();
    if (w == nullptr) {
        return record;
    }
    QRect normal = w->normalGeometry();
    if (!normal.isValid()) {
        normal = w->geometry();
    }
    QRect outer = m_pendingOuter ? *m_pendingOuter : normal.marginsAdded(NormalFrame());
    if (!WindowPositionsKnown() && m_requestedTopLeft) {
        outer.moveTopLeft(*m_requestedTopLeft);
    }
    record.rcNormalPosition = ToRect(outer);
    record.showCmd = w->isMinimized()   ? SW_SHOWMINIMIZED
                     : w->isMaximized() ? SW_SHOWMAXIMIZED
                                        : SW_SHOWNORMAL;
    return record;
}

void CWnd::SnapshotPlacement() {
    m_placementSnapshot.reset();
    m_placementSnapshot = GetWindowPlacement();
}

Rect CWnd::WorkArea() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? ToRect(screen->availableGeometry()) : Rect{0, 0, 640, 480};
}

void CWnd::CenterWindow() {
    const QRect outer = GetWindowRect();
    const Rect work = WorkArea();
    const Point at = CentreWithin(outer.width(), outer.height(), work, work);
    MoveWindow(at.x, at.y, outer.width(), outer.height(), false);
}

void CWnd::ShowWindow(int showCommand) {
    QWidget* w = GetSafeHwnd();
    if (w == nullptr) {
        return;
    }
    switch (showCommand) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWNORMAL:
    case 9:  // restore
    case 10: // the default for the program
        w->showNormal();
        w->activateWindow();
        break;
    case 5: // show in the present state
        w->show();
        w->activateWindow();
        break;
    case 4: // show in the present state without activating
    case 8:
        w->show();
        break;
    case SW_SHOWMINIMIZED:
    case 6:  // minimise
    case 7:  // minimised, not activated
    case 11: // minimise from another thread
        w->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        w->activateWindow();
        break;
    default:
        break; // not a show command: nothing happens
    }
    ReportClientSize(false);
}

void CWnd::UpdateWindow() {
    QWidget* w = GetSafeHwnd();
    if (w != nullptr && w->isVisible()) {
        w->repaint();
    }
}

bool CWnd::IsIconic() const {
    QWidget* w = GetSafeHwnd();
    return w != nullptr && w->isMinimized();
}

bool CWnd::IsZoomed() const {
    QWidget* w = GetSafeHwnd();
    return w != nullptr && w->isMaximized();
}
