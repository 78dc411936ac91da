#pragma once
// The version-information box: the banner across its top, the program's icon, its name and
// version, and OK. Modal over the diary window, which takes no input while it is open.
#include "CDialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override;

    static const MessageMap* ThisMessageMap();
    const MessageMap* GetMessageMap() const override;

protected:
    void OnPaint();
};
