#include "CMenu.h"

bool CMenu::AppendMenu(UINT flags, UINT id, const QString& text) {
    m_items.push_back({flags, (flags & MF_SEPARATOR) != 0 ? 0 : id, text});
    return true;
}
