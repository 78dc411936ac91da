#pragma once
// Hovering a widget in a test: the text of the tooltip it brings up, or empty when none comes.
#include "ModalRun.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

// Records the text of a tooltip window as it is shown (off-screen, the tip may close again before
// anyone could look at it, when showing it moves the activation).
class TipWatcher : public QObject {
public:
    TipWatcher() { qApp->installEventFilter(this); }
    ~TipWatcher() override { qApp->removeEventFilter(this); }
    QString shown;

    static QLabel* VisibleTip() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible()) {
                return qobject_cast<QLabel*>(w);
            }
        }
        return nullptr;
    }

    // A tip still fading out would be reused silently: wait until none is left.
    static QString Hover(QWidget* widget) {
        QToolTip::hideText();
        PumpUntil([] { return VisibleTip() == nullptr; }, 2000);
        TipWatcher watcher;
        QHelpEvent help(QEvent::ToolTip, QPoint(3, 3), widget->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(widget, &help);
        QString text = watcher.shown;
        if (text.isEmpty()) {
            if (QLabel* tip = VisibleTip()) {
                text = tip->text();
            }
        }
        QToolTip::hideText();
        return text;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("qtooltip_label")) {
            if (auto* label = qobject_cast<QLabel*>(watched)) {
                shown = label->text();
            }
        }
        return false;
    }
};
