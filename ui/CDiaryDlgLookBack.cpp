// The diary window's looking-back windows: この日の記録 (Ctrl+Shift+D) and 一年の記録
// (Ctrl+Shift+Y), each a tool window of its own that picks days through the diary's own pick.
#include "CDiaryDlg.h"

#include "MonthCalendar.h"
#include "SameDayWindow.h"
#include "YearWindow.h"
#include "resource.h"

#include <QKeyEvent>

#include <filesystem>

// Both look-back windows are built on first use and kept; later calls only present the existing
// one again.
void CDiaryDlg::OpenSameDay() {
    if (m_sameDayWindow == nullptr) {
        SameDayWindow::Host host;
        // The folder the window reads is the process's current working directory at the time the
        // window is first built.
        host.directory = std::filesystem::current_path().string();
        // The calendar widget is handed over only when the diary shows a month calendar; otherwise
        // the host's calendar stays unset.
        if (const MonthCalendar* calendar = m_calendar.Calendar()) {
            host.calendar = calendar->calendarWidget();
        }
        // Days picked in the window are routed back through the diary's own PickDay, which is why
        // the lambda captures this.
        host.pickDay = [this](QDate day) { return PickDay(day); };
        m_sameDayWindow = new SameDayWindow(GetSafeHwnd(), std::move(host));
    }
    m_sameDayWindow->Present();
}

void CDiaryDlg::OpenYear() {
    if (m_yearWindow == nullptr) {
        YearWindow::Host host;
        host.directory = std::filesystem::current_path().string();
        host.pickDay = [this](QDate day) { return PickDay(day); };
        m_yearWindow = new YearWindow(GetSafeHwnd(), std::move(host));
    }
    // The year shown is the selected day's year, falling back to today's year when no day is
    // selected.
    const QDate selected = m_calendar.GetCurSel();
    m_yearWindow->Present(selected.isValid() ? selected.year() : QDate::currentDate().year());
}

bool CDiaryDlg::TakeLookBackKey(const Message& message) {
    if (message.message != WM_KEYDOWN || message.event == nullptr) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(message.event);
    // Only Alt, Ctrl and Shift are kept, so Meta or keypad flags do not stop the keys from
    // matching.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
    // Exactly Ctrl+Shift is required: adding Alt, or dropping either key, lets the key fall
    // through unhandled.
    if (mods != (Qt::ControlModifier | Qt::ShiftModifier)) {
        return false;
    }
    if (key->key() == Qt::Key_D) {
        OpenSameDay();
        return true;
    }
    if (key->key() == Qt::Key_Y) {
        OpenYear();
        return true;
    }
    return false;
}
