#pragma once
// A window as the windows of this program see it: a top-level window or a control, behind which
// stands a Qt widget. Messages reach a window's event table through SendMessage(), always inside
// the error guard. Top-level windows also answer the placement operations of the settings rules,
// in outer rectangles (frame included) in screen pixels.
#include "DialogTemplate.h"
#include "MessageMap.h"
#include "WindowPlacement.h"

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class CFont;
class CMenu;
class QPainter;
class WindowWidget;

class CWnd : public PlacementWindow {
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The widget behind this window; null while no window exists.
    QWidget* GetSafeHwnd() const { return m_hWnd.data(); }
    void Attach(QWidget* widget) { m_hWnd = widget; }
    void Detach() { m_hWnd = nullptr; }

    // Looks the message up in the event tables, inside the error guard; unmatched messages get the
    // default handling. Returns the handler's result.
    LRESULT SendMessage(Message& message);
    LRESULT SendMessage(Message&& message) { return SendMessage(message); }

    virtual const MessageMap* GetMessageMap() const;
    static const MessageMap* ThisMessageMap();

    void SetWindowText(const QString& text);
    QString GetWindowText() const;
    void SetFont(const CFont& font, bool redraw = true);
    void SetIcon(const QIcon& icon, bool bigIcon);
    void Invalidate(bool erase = true);
    bool IsWindowVisible() const;

    // Styles: the template's, plus the extended style the program may change.
    std::uint32_t GetStyle() const { return m_style; }
    std::uint32_t GetExStyle() const { return m_exStyle; }
    void SetExStyle(std::uint32_t exStyle) { m_exStyle = exStyle; }

    // Window timers by number: WM_TIMER with the number, through this window's event queue.
    UINT_PTR SetTimer(UINT_PTR id, UINT milliseconds);
    bool KillTimer(UINT_PTR id);
    bool HasTimer(UINT_PTR id) const { return m_timers.count(id) != 0; }

    // The window menu (null when the window has none): the platform's items and those appended.
    CMenu* GetSystemMenu(bool revert) const;
    void ShowWindowMenu(const QPoint& globalPos);

    int MessageBox(const QString& text, const QString& caption, UINT flags);

    // Placement. For a top-level window rectangles are outer ones in screen pixels; for a control
    // they are in its parent's client pixels.
    void MoveWindow(int x, int y, int width, int height, bool repaint) override;
    void MoveWindow(const QRect& rect, bool repaint = true);
    QRect GetWindowRect() const;
    QRect GetClientRect() const;
    WindowPlacementRecord GetWindowPlacement() const override;
    Rect WorkArea() const override;
    void CenterWindow() override;
    void ShowWindow(int showCommand) override;
    void UpdateWindow() override;
    bool IsIconic() const;
    // An outer rectangle waits to be applied again once the window manager's frame is known, or the
    // window waits for the frame to place itself (FrameBecameKnown).
    bool AwaitingFrame() const {
        return m_pendingOuter.has_value() || m_appliedOuter.has_value() || (m_awaitingFrame && !m_frameKnown);
    }
    bool IsZoomed() const;

    // Any input event (keys, mouse) aimed at the window or its controls passes here before it is
    // delivered; true keeps it from being delivered.
    virtual bool PreTranslateMessage(Message& message);

protected:
    // Default handling, for handlers that run it first or last.
    void OnDestroy() {}
    void OnPaint() {}
    void OnSize(UINT, int, int) {}
    void OnTimer(UINT_PTR) {}
    void OnGetMinMaxInfo(MinMaxInfo*) {}
    void OnSysCommand(UINT command);

    // What an unmatched message does.
    virtual LRESULT DefWindowProc(Message& message);

    // Top-level windows: the widget is made by the derived class and destroyed here.
    void CreateTopLevel(WindowWidget* widget, std::uint32_t style, std::uint32_t exStyle, bool fixedSize);
    void DestroyWindow();
    // The outer size the window must keep at least (from WM_GETMINMAXINFO), frame included.
    void QueryMinMaxInfo();
    // Freezes the placement as it is, for a window that is about to be hidden and destroyed.
    void SnapshotPlacement();
    void KillAllTimers();
    // WM_SIZE with the client size (0 x 0 while minimised) when it changed, or always.
    void ReportClientSize(bool force);
    bool WasMovedByProgram() const { return m_moved; }
    // Whether the window manager's frame around the window is known yet.
    bool FrameKnown() const { return m_frameKnown; }
    // Asks for FrameBecameKnown() once the frame is known.
    void AwaitFrame() { m_awaitingFrame = true; }
    // Called once, when the window manager's frame first becomes known.
    virtual void FrameBecameKnown() {}

private:
    friend class WindowWidget;
    friend class CPaintDC;

    // Calls from the widget.
    void DispatchPaint(QPainter& painter);
    void DispatchTimer(int qtTimerId);
    void FrameMayHaveChanged();
    void FrameWatchEnded();

    void ApplyOuterGeometry(const QRect& outer);
    void ApplyMinimumSize();
    QMargins NormalFrame() const { return m_normalFrame.value_or(m_frame); }
    bool IsTopLevel() const;

    QPointer<QWidget> m_hWnd;
    std::uint32_t m_style = 0;
    std::uint32_t m_exStyle = 0;
    std::map<UINT_PTR, int> m_timers;    // our number -> Qt's timer id
    std::unique_ptr<CMenu> m_windowMenu; // items the window appended
    QPainter* m_painter = nullptr;       // during WM_PAINT only

    // Top-level geometry. The frame is known only once the window manager has framed the window;
    // until then an outer rectangle is applied as if there were no frame and kept to be applied
    // again when the frame becomes known.
    QMargins m_frame;
    // The frame in the normal state: a maximised window's frame is often thinner, but the normal
    // rectangle is the one the window has with its normal frame.
    std::optional<QMargins> m_normalFrame;
    bool m_frameKnown = false;
    // The frame was first seen in another state than the normal one.
    bool m_frameSeenOutsideNormal = false;
    bool m_awaitingFrame = false;
    std::optional<QRect> m_pendingOuter;
    // The outer rectangle last applied from m_pendingOuter: applied again if the frame turns out to
    // have been another (the window manager may report the normal frame after the normal state).
    std::optional<QRect> m_appliedOuter;
    // Where the program last put the window's outer top-left corner: a Wayland client never learns
    // where its window is, so that place stands for it there.
    std::optional<QPoint> m_requestedTopLeft;
    QSize m_minTrackOuter;
    QSize m_reportedClient{-1, -1};
    bool m_reportedMinimized = false;
    std::optional<WindowPlacementRecord> m_placementSnapshot;
    bool m_fixedSize = false; // no sizing border: the size is the program's alone
    bool m_moved = false;
};
