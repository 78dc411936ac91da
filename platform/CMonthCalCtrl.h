#pragma once
// The month calendar bound to a dialog's member.
#include "CWnd.h"

#include <QDate>

class MonthCalendar;

class CMonthCalCtrl : public CWnd {
public:
    MonthCalendar* Calendar() const;
    // The selected day; invalid while no control is bound.
    QDate GetCurSel() const;
    // The program's own selection: no MCN_SELECT.
    void SetCurSel(QDate day);
};
