#pragma once
// Tooltips for a window's controls. A tool is a whole control; its text is a string resource,
// read when the tip is shown. Tips show only while the owner window is the active window.
#include "Messages.h"

#include <QPointer>
#include <QString>

class CWnd;
class ToolTipFilter;
class QWidget;

class CToolTipCtrl {
public:
    CToolTipCtrl();
    ~CToolTipCtrl();
    CToolTipCtrl(const CToolTipCtrl&) = delete;
    CToolTipCtrl& operator=(const CToolTipCtrl&) = delete;

    // Goes with the owner's window: destroyed when that window is.
    bool Create(CWnd* owner);
    bool IsCreated() const;
    void Activate(bool active);
    bool AddTool(CWnd* tool, int stringId);
    // Qt finds the control under the mouse by itself, so a relayed message has nothing left to tell
    // the tips; the call stays so that a window hands over what it would have to relay.
    void RelayEvent(const Message& message);

    // The text the tip would show for `widget` (a tool or inside one); empty when none.
    QString TextFor(const QWidget* widget) const;

private:
    QPointer<ToolTipFilter> m_filter;
};
