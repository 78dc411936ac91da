#pragma once
// The items a window appends to its window menu, after the platform's own.
#include "Messages.h"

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
    };

    bool AppendMenu(UINT flags, UINT id = 0, const QString& text = {});
    const std::vector<Item>& Items() const { return m_items; }

private:
    std::vector<Item> m_items;
};
