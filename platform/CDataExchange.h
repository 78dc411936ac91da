#pragma once
// Data exchange between a dialog and its members. The windows here only bind members to controls.
class CDialog;
class CWnd;

struct CDataExchange {
    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
};

// Binds `member` to the dialog's control `id`; a member already bound stays as it is.
void DDX_Control(CDataExchange* dx, int id, CWnd& member);
