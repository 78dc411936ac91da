#pragma once
// The month calendar bound to a dialog's member.
#include "CWnd.h"

#include <QDate>
#include <QList>

#include <functional>

class MonthCalendar;

class CMonthCalCtrl : public CWnd {
public:
    MonthCalendar* Calendar() const;
    // The selected day; invalid while no control is bound.
    QDate GetCurSel() const;
    // The program's own selection: no MCN_SELECT.
    void SetCurSel(QDate day);

    // The days shown bold: `provider` names them for a span of days around the shown month. It is
    // asked at once, at every change of the month shown, and at RefreshDayState().
    void SetDayStateProvider(std::function<QList<QDate>(QDate first, QDate last)> provider);
    void RefreshDayState();
};
