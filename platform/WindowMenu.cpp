/*
 * Fills a window-menu popup with the standard commands, each carrying its SC_ number as the
 * action's data and greyed by the window's state and style, then appends the items of the window's
 * own system menu.
 */
#include "WindowMenu.h"

#include "CMenu.h"
#include "CWnd.h"

#include <QAction>
#include <QMenu>

namespace {
QAction* AddCommand(QMenu& menu, const QString& text, UINT command) {
    QAction* action = menu.addAction(text);
    action->setData(command);
    return action;
}
} // namespace

void FillWindowMenu(QMenu& menu, const CWnd& window) {
    const bool minimized = window.IsIconic();
    const bool maximized = window.IsZoomed();
    const bool sizable = (window.GetStyle() & ws::THICKFRAME) != 0;
    const bool hasMin = (window.GetStyle() & ws::MINIMIZEBOX) != 0;
    const bool hasMax = (window.GetStyle() & ws::MAXIMIZEBOX) != 0;

    // Greyed as the window system greys them for the window's present state.
    AddCommand(menu, QStringLiteral("元のサイズに戻す(&R)"), SC_RESTORE)->setEnabled(minimized || maximized);
    // For a maximized window, for example, only Restore, Minimize (given a minimize box) and Close
    // stay enabled.
    AddCommand(menu, QStringLiteral("移動(&M)"), SC_MOVE)->setEnabled(!minimized && !maximized);
    AddCommand(menu, QStringLiteral("サイズ変更(&S)"), SC_SIZE)
        ->setEnabled(sizable && !minimized && !maximized);
    AddCommand(menu, QStringLiteral("最小化(&N)"), SC_MINIMIZE)->setEnabled(hasMin && !minimized);
    AddCommand(menu, QStringLiteral("最大化(&X)"), SC_MAXIMIZE)->setEnabled(hasMax && !maximized);
    menu.addSeparator();
    QAction* close = AddCommand(menu, QStringLiteral("閉じる(&C)"), SC_CLOSE);
    close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    close->setShortcutContext(Qt::WidgetShortcut); // shown only: Alt+F4 reaches the window as a close request

    // Without a system menu of the window's own, the popup holds only the standard commands.
    if (CMenu* own = window.GetSystemMenu(false)) {
        for (const CMenu::Item& item : own->Items()) {
            // Separators are copied as separators; every other item becomes a command with its id
            // as the action's data.
            if ((item.flags & MF_SEPARATOR) != 0) {
                menu.addSeparator();
            } else {
                QAction* action = AddCommand(menu, item.text, item.id);
                if (!item.key.isEmpty()) {
                    // Shown beside the item; the key itself reaches the window (ModalInputFilter).
                    action->setShortcut(item.key);
                    action->setShortcutContext(Qt::WidgetShortcut);
                }
            }
        }
    }
}
