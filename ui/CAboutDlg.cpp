#include "CAboutDlg.h"

#include "BannerPainting.h"
#include "resource.h"

// No parent: the owner is the application's main window, the diary window.
CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

CAboutDlg::~CAboutDlg() = default;

const MessageMap* CAboutDlg::ThisMessageMap() {
    static const MessageMapEntry entries[] = {
        MapPaint<&CAboutDlg::OnPaint>(),
        MapCommand<&CAboutDlg::OnOK>(IDOK),
    };
    static const MessageMap map{CDialog::ThisMessageMap(), entries};
    return &map;
}

const MessageMap* CAboutDlg::GetMessageMap() const {
    return ThisMessageMap();
}

void CAboutDlg::OnPaint() {
    CDialog::OnPaint();
    PaintBanner(*this);
}
