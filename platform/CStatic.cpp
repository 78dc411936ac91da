/*
 * Reaches the bound widget as a label; null if it is not one.
 */
#include "CStatic.h"

#include <QLabel>

QLabel* CStatic::Label() const {
    return qobject_cast<QLabel*>(GetSafeHwnd());
}
