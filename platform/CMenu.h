#pragma once
// The items a window appends to its window menu, after the platform's own. An item may have a
// key: the menu shows it beside the item, and the key gives the item's command while the window
// has the keyboard, as the window system's own accelerators do.
#include "Messages.h"

#include <QKeySequence>
#include <QString>

#include <vector>

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;

class CMenu {
public:
    struct Item {
        UINT flags;
        UINT id;
        QString text;
        QKeySequence key;
    };

    bool AppendMenu(UINT flags, UINT id = 0, const QString& text = {}, const QKeySequence& key = {});
    const std::vector<Item>& Items() const { return m_items; }
    // The command of the item whose key is `key`, 0 when none has it.
    UINT CommandOfKey(const QKeySequence& key) const;

private:
    std::vector<Item> m_items;
};
