/*
 * Shows tooltips for whole controls through one event filter, owned by the owner's window, that
 * catches Qt's tooltip events on each tool and on its inner widgets. A tool's text is a string
 * resource, loaded each time the tip is shown. CToolTipCtrl only makes, switches and queries that
 * filter, and Create() must succeed before AddTool() or Activate() have any effect.
 */
#include "CToolTipCtrl.h"

#include "CWnd.h"
#include "ResourceLoader.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <vector>

class ToolTipFilter : public QObject {
public:
    explicit ToolTipFilter(QWidget* owner) : QObject(owner), m_owner(owner) {}

    struct Tool {
        QPointer<QWidget> widget;
        int stringId;
    };

    void Add(QWidget* widget, int stringId) {
        m_tools.push_back({widget, stringId});
        widget->installEventFilter(this);
        // Inner widgets get the filter too, because the tooltip event goes to the widget under the
        // mouse rather than to the tool. Only the children that exist at this call are watched.
        for (QWidget* inner : widget->findChildren<QWidget*>()) {
            inner->installEventFilter(this);
        }
    }

    const Tool* ToolOf(const QWidget* widget) const {
        // Walks up from the widget through its parents, so an inner widget resolves to its nearest
        // enclosing tool. For a widget added twice, the first registration wins.
        for (; widget != nullptr; widget = widget->parentWidget()) {
            for (const Tool& tool : m_tools) {
                if (tool.widget == widget) {
                    return &tool;
                }
            }
        }
        return nullptr;
    }

    // Set through Activate(); while false, every tip request from a tool only hides any tip
    // already showing.
    bool m_active = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) {
            return false;
        }
        const Tool* tool = ToolOf(static_cast<QWidget*>(watched));
        if (tool == nullptr) {
            return false;
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        if (m_active && m_owner && m_owner->isActiveWindow()) {
            QToolTip::showText(help->globalPos(), LoadResourceString(tool->stringId), tool->widget);
        } else {
            QToolTip::hideText();
        }
        // A tool's tooltip event is always consumed, even while tips are off, so Qt never shows
        // its own tooltip text for that widget.
        return true;
    }

private:
    QPointer<QWidget> m_owner;
    std::vector<Tool> m_tools;
};

CToolTipCtrl::CToolTipCtrl() = default;

CToolTipCtrl::~CToolTipCtrl() = default; // the filter belongs to the owner's window

bool CToolTipCtrl::Create(CWnd* owner) {
    QWidget* window = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    if (window == nullptr) {
        return false;
    }
    // A second Create() replaces the previous filter, and deleting through an already-null
    // QPointer does nothing.
    delete m_filter.data();
    m_filter = new ToolTipFilter(window);
    return true;
}

bool CToolTipCtrl::IsCreated() const {
    return !m_filter.isNull();
}

void CToolTipCtrl::Activate(bool active) {
    if (m_filter) {
        m_filter->m_active = active;
        if (!active) {
            QToolTip::hideText();
        }
    }
}

bool CToolTipCtrl::AddTool(CWnd* tool, int stringId) {
    QWidget* widget = tool != nullptr ? tool->GetSafeHwnd() : nullptr;
    if (!m_filter || widget == nullptr) {
        return false;
    }
    m_filter->Add(widget, stringId);
    return true;
}

void CToolTipCtrl::RelayEvent(const Message&) {}

QString CToolTipCtrl::TextFor(const QWidget* widget) const {
    const ToolTipFilter::Tool* tool = m_filter ? m_filter->ToolOf(widget) : nullptr;
    return tool != nullptr ? LoadResourceString(tool->stringId) : QString();
}
