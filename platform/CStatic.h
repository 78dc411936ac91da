#pragma once
// A static text (or icon) control bound to a dialog's member.
#include "CWnd.h"

class QLabel;

class CStatic : public CWnd {
public:
    QLabel* Label() const;
};
