/*
 * Keeps the appended window-menu items in order, and maps a key back to the command of the first
 * item bound to it.
 */
#include "CMenu.h"

bool CMenu::AppendMenu(UINT flags, UINT id, const QString& text, const QKeySequence& key) {
    const bool separator = (flags & MF_SEPARATOR) != 0;
    // Separators get neither a command nor a key, so no key can choose one.
    m_items.push_back({flags, separator ? 0 : id, text, separator ? QKeySequence() : key});
    return true;
}

UINT CMenu::CommandOfKey(const QKeySequence& key) const {
    if (key.isEmpty()) {
        return 0;
    }
    for (const Item& item : m_items) {
        if (!item.key.isEmpty() && item.key.matches(key) == QKeySequence::ExactMatch) {
            return item.id;
        }
    }
    return 0;
}
