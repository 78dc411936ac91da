/*
 * Carries a window's messages and its non-geometry operations onto the Qt widget behind it.
 * SendMessage walks the event tables from the most derived one through its bases, runs the first
 * matching handler inside the error guard, and otherwise falls back to DefWindowProc. Qt timers,
 * painting and the window menu come back to the window as numbered WM_TIMER, WM_PAINT with a
 * borrowed painter, and WM_SYSCOMMAND. A top-level window owns its widget: CreateTopLevel resets
 * all per-window state, and DestroyWindow sends WM_DESTROY before it deletes the widget.
 */
#include "CWnd.h"

#include "CFont.h"
#include "CMenu.h"
#include "CWinApp.h"
#include "DialogControlFactory.h"
#include "ErrorGuard.h"
#include "LabelFit.h"
#include "MessageBox.h"
#include "WindowMenu.h"
#include "WindowWidget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QWindow>

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // A window still standing here (its run was cut short) goes without its destroy message: the
    // derived object that would handle it no longer exists.
    if (IsTopLevel()) {
        // Only a top-level window's widget belongs to this object; a control's widget is left to
        // its parent.
        KillAllTimers();
        delete m_hWnd.data();
    }
}

const MessageMap* CWnd::ThisMessageMap() {
    // The root table has no base and no entries, so the search ends here and DefWindowProc handles
    // the message.
    static const MessageMap map{nullptr, {}};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const {
    return ThisMessageMap();
}

LRESULT CWnd::SendMessage(Message& message) {
    LRESULT result = 0;
    RunGuarded(this, [&] {
        // Derived tables are searched first, so their handler overrides a base's handler for the
        // same message. Only the first match runs, and its result is the one returned.
        for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base) {
            for (const MessageMapEntry& entry : map->entries) {
                if (entry.Matches(message)) {
                    result = entry.handler(*this, message);
                    return;
                }
            }
        }
        result = DefWindowProc(message);
    });
    return result;
}

LRESULT CWnd::DefWindowProc(Message& message) {
    if (message.message == WM_SYSCOMMAND) {
        OnSysCommand(message.sysCommand);
    } else if (message.message == WM_ICONERASEBKGND && message.painter != nullptr) {
        // The background behind a minimised window's icon: the window's own.
        if (QWidget* w = GetSafeHwnd()) {
            message.painter->fillRect(QRect(QPoint(0, 0), w->size()), w->palette().window());
            // Returning 1 reports that the background is drawn; every other case returns 0.
            return 1;
        }
    }
    return 0;
}

bool CWnd::PreTranslateMessage(Message&) {
    return false;
}

void CWnd::OnSysCommand(UINT command) {
    // The low four bits are masked off before comparing. Close goes through WM_CLOSE, so the
    // window's own table decides what closing does, and it is sent even when no widget exists.
    if ((command & 0xFFF0) == SC_CLOSE) {
        SendMessage(Message::Plain(WM_CLOSE));
        return;
    }
    QWidget* w = GetSafeHwnd();
    if (w == nullptr) {
        return;
    }
    switch (command & 0xFFF0) {
    case SC_MINIMIZE:
        ShowWindow(SW_SHOWMINIMIZED);
        break;
    case SC_MAXIMIZE:
        ShowWindow(SW_SHOWMAXIMIZED);
        break;
    case SC_RESTORE:
        ShowWindow(SW_SHOWNORMAL);
        break;
    case SC_MOVE:
        if (QWindow* handle = w->windowHandle()) {
            handle->startSystemMove();
        }
        break;
    case SC_SIZE:
        if (QWindow* handle = w->windowHandle()) {
            handle->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
        }
        break;
    case SC_KEYMENU:
        ShowWindowMenu(w->mapToGlobal(QPoint(0, 0)));
        break;
    default:
        break;
    }
}

void CWnd::SetWindowText(const QString& text) {
    QWidget* w = GetSafeHwnd();
    if (w == nullptr) {
        return;
    }
    // A top-level window takes the text as its title. Among controls only labels and buttons take
    // it, and GetWindowText reads the same three cases.
    if (w->isWindow()) {
        w->setWindowTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
        FitLabelToText(label);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
        button->setAccessibleName(AccessibleNameOf(text));
    }
}

QString CWnd::GetWindowText() const {
    QWidget* w = GetSafeHwnd();
    if (w == nullptr) {
        return {};
    }
    if (w->isWindow()) {
        return w->windowTitle();
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->text();
    }
    return {};
}

void CWnd::SetFont(const CFont& font, bool redraw) {
    QWidget* w = GetSafeHwnd();
    // A font that was never created is ignored, since Font() would read an empty optional.
    if (w == nullptr || !font.IsCreated()) {
        return;
    }
    w->setFont(font.Font());
    if (redraw) {
        w->update();
    }
}

void CWnd::SetIcon(const QIcon& icon, bool) {
    // Qt keeps one window icon for every size; the big/small distinction has nothing to choose.
    if (QWidget* w = GetSafeHwnd()) {
        w->setWindowIcon(icon);
    }
}

void CWnd::Invalidate(bool) {
    if (QWidget* w = GetSafeHwnd()) {
        w->update();
    }
}

bool CWnd::IsWindowVisible() const {
    QWidget* w = GetSafeHwnd();
    return w != nullptr && w->isVisible();
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT milliseconds) {
    QWidget* w = GetSafeHwnd();
    // Timers exist only for top-level windows; a control gets 0, which means failure.
    if (w == nullptr || !IsTopLevel()) {
        return 0;
    }
    // Setting a number already in use replaces its timer, so one number never runs two timers.
    KillTimer(id);
    const int qtId =
        w->startTimer(static_cast<int>(milliseconds), milliseconds < 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
    // Qt returns 0 when it cannot start a timer, and then nothing is recorded.
    if (qtId == 0) {
        return 0;
    }
    m_timers[id] = qtId;
    return id;
}

bool CWnd::KillTimer(UINT_PTR id) {
    const auto it = m_timers.find(id);
    if (it == m_timers.end()) {
        return false;
    }
    if (QWidget* w = GetSafeHwnd()) {
        w->killTimer(it->second);
    }
    // The entry is dropped even when the widget is gone, so the number is free again.
    m_timers.erase(it);
    return true;
}

void CWnd::KillAllTimers() {
    while (!m_timers.empty()) {
        KillTimer(m_timers.begin()->first);
    }
}

void CWnd::DispatchTimer(int qtTimerId) {
    // Maps Qt's id back to the program's number. An id that is not found, such as a timer already
    // killed, sends nothing.
    for (const auto& [id, qtId] : m_timers) {
        if (qtId == qtTimerId) {
            SendMessage(Message::Timer(id));
            return;
        }
    }
}

void CWnd::DispatchPaint(QPainter& painter) {
    // The painter is lent only while the handler runs, so a CPaintDC made at any other time paints
    // into a scratch image.
    m_painter = &painter;
    SendMessage(Message::Plain(WM_PAINT));
    m_painter = nullptr;
}

CMenu* CWnd::GetSystemMenu(bool) const {
    return (m_style & ws::SYSMENU) != 0 ? m_windowMenu.get() : nullptr;
}

void CWnd::ShowWindowMenu(const QPoint& globalPos) {
    QWidget* w = GetSafeHwnd();
    if (w == nullptr || GetSystemMenu(false) == nullptr || !w->isEnabled()) {
        return;
    }
    QMenu menu;
    FillWindowMenu(menu, *this);
    const QAction* chosen = menu.exec(globalPos);
    // Each item's data holds its system command. A dismissed menu returns null and sends nothing.
    if (chosen != nullptr) {
        // After the menu has closed, so that what the command opens is not nested in the menu.
        SendMessage(Message::SysCommand(chosen->data().toUInt()));
    }
}

int CWnd::MessageBox(const QString& text, const QString& caption, UINT flags) {
    QString title = caption;
    // Only a null caption takes the application's name; an empty caption that is not null stays
    // empty.
    if (title.isNull()) {
        CWinApp* app = AfxGetApp();
        title = app != nullptr ? QString::fromStdString(app->m_pszAppName) : QString();
    }
    return ::MessageBox(GetSafeHwnd(), text, title, flags);
}

bool CWnd::IsTopLevel() const {
    // A window counts as top-level exactly when its widget is a WindowWidget, so controls and
    // destroyed windows are not.
    return dynamic_cast<WindowWidget*>(m_hWnd.data()) != nullptr;
}

void CWnd::CreateTopLevel(WindowWidget* widget, std::uint32_t style, std::uint32_t exStyle, bool fixedSize) {
    m_hWnd = widget;
    m_style = style;
    m_exStyle = exStyle;
    m_windowMenu = std::make_unique<CMenu>();
    // Every piece of frame and placement state is reset, so a window object that gets a new widget
    // carries nothing over from the old one.
    m_frame = {};
    m_normalFrame.reset();
    m_frameSeenOutsideNormal = false;
    m_frameKnown = false;
    m_pendingOuter.reset();
    m_appliedOuter.reset();
    m_requestedTopLeft.reset();
    m_minTrackOuter = {};
    m_reportedClient = {-1, -1};
    m_reportedMinimized = false;
    m_placementSnapshot.reset();
    m_fixedSize = fixedSize;
    m_moved = false;
    m_awaitingFrame = false;
}

void CWnd::DestroyWindow() {
    QWidget* w = GetSafeHwnd();
    if (w == nullptr) {
        return;
    }
    // Timers are killed while the widget still exists, because KillTimer needs the widget to stop
    // Qt's timer.
    KillAllTimers();
    // The controls still exist while the window handles its destruction.
    SendMessage(Message::Plain(WM_DESTROY));
    // The pointer is cleared before the delete, so anything that reaches this window during the
    // deletion finds no widget.
    m_hWnd = nullptr;
    delete w;
    m_windowMenu.reset();
    m_placementSnapshot.reset();
    // The main window is gone: the application has none until someone names another.
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
    }
}
