/*
 * Passes selection and bold-day requests to the MonthCalendar widget bound to the control. While
 * none is bound, the setters do nothing and the selection reads as an invalid date.
 */
#include "CMonthCalCtrl.h"

#include "MonthCalendar.h"

MonthCalendar* CMonthCalCtrl::Calendar() const {
    return qobject_cast<MonthCalendar*>(GetSafeHwnd());
}

QDate CMonthCalCtrl::GetCurSel() const {
    const MonthCalendar* calendar = Calendar();
    return calendar != nullptr ? calendar->selectedDate() : QDate();
}

void CMonthCalCtrl::SetCurSel(QDate day) {
    if (MonthCalendar* calendar = Calendar()) {
        calendar->setSelectedDate(day);
    }
}

void CMonthCalCtrl::SetDayStateProvider(std::function<QList<QDate>(QDate first, QDate last)> provider) {
    // With no widget bound, the provider is discarded rather than kept for a later binding.
    if (MonthCalendar* calendar = Calendar()) {
        calendar->setBoldDayProvider(std::move(provider));
    }
}

void CMonthCalCtrl::RefreshDayState() {
    if (MonthCalendar* calendar = Calendar()) {
        calendar->refreshBoldDays();
    }
}
