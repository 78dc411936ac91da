#include "CDiaryDlg.h"

#include "CMenu.h"
#include "CWinApp.h"
#include "PlatformSetup.h"
#include "ProfileFile.h"
#include "ResourceLoader.h"
#include "WindowPlacement.h"
#include "resource.h"

namespace {
constexpr int kBodyFontTenths = 120;
}

CDiaryDlg::CDiaryDlg(CWnd* parent) : CDialog(IDD_DIARY, parent) {
    const CWinApp* app = AfxGetApp();
    m_hIcon = app != nullptr ? app->LoadIcon(IDI_DIARY) : LoadResourceIcon(IDI_DIARY);
}

CDiaryDlg::~CDiaryDlg() = default;

const MessageMap* CDiaryDlg::ThisMessageMap() {
    static const MessageMapEntry entries[] = {
        MapSysCommand<&CDiaryDlg::OnSysCommand>(),
        MapPaint<&CDiaryDlg::OnPaint>(),
        MapQueryDragIcon<&CDiaryDlg::OnQueryDragIcon>(),
        MapNotify<&CDiaryDlg::OnSelectDay>(MCN_SELECT, IDC_CALENDAR),
        MapCommand<&CDialog::OnOK>(IDCANCEL), // every way of closing ends in the accept step
        MapCommand<&CDiaryDlg::OnSave>(IDC_SAVE),
        MapCommand<&CDiaryDlg::OnClear>(IDC_CLEAR),
        MapCommandCode<&CDiaryDlg::RefreshInfoPanel>(EN_CHANGE, IDC_BODY),
        MapSize<&CDiaryDlg::OnSize>(),
        MapGetMinMaxInfo<&CDiaryDlg::OnGetMinMaxInfo>(),
        MapDestroy<&CDiaryDlg::OnDestroy>(),
        MapCommand<&CDiaryDlg::DeleteDayFile>(IDC_DELETE),
    };
    static const MessageMap map{CDialog::ThisMessageMap(), entries};
    return &map;
}

const MessageMap* CDiaryDlg::GetMessageMap() const {
    return ThisMessageMap();
}

void CDiaryDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_COUNT_LABEL, m_staticCount);
    DDX_Control(dx, IDC_SIZE_LABEL, m_staticSize);
    DDX_Control(dx, IDC_BODY, m_editBody);
    DDX_Control(dx, IDC_CALENDAR, m_calendar);
}

bool CDiaryDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (CMenu* menu = GetSystemMenu(false)) {
        const QString about = LoadResourceString(IDS_ABOUTBOX);
        if (!about.isEmpty()) {
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetIcon(m_hIcon, false);
    SetWindowText(QStringLiteral("ひよみ帳"));

    // The day key and the day's text are made here, before the font.

    m_fontBody.CreatePointFont(kBodyFontTenths, QString::fromUtf8(kTemplateFontFace));
    m_editBody.SetFont(m_fontBody, true);

    // The text goes into the text box and the panel is refreshed here, before the placement.

    if (const CWinApp* app = AfxGetApp()) {
        RestoreWindowPlacement(ProfileFile(app->m_pszProfileName), *this);
    }

    m_toolTip.Create(this);
    m_toolTip.Activate(true);
    m_toolTip.AddTool(GetDlgItem(IDC_CALENDAR), IDS_TIP_CALENDAR);
    m_toolTip.AddTool(GetDlgItem(IDC_BODY), IDS_TIP_BODY);
    m_toolTip.AddTool(GetDlgItem(IDC_SAVE), IDS_TIP_SAVE);
    m_toolTip.AddTool(GetDlgItem(IDC_DELETE), IDS_TIP_DELETE);
    m_toolTip.AddTool(GetDlgItem(IDC_CLEAR), IDS_TIP_CLEAR);

    Invalidate(true);
    return true;
}

bool CDiaryDlg::PreTranslateMessage(Message& message) {
    m_toolTip.RelayEvent(message);
    return CDialog::PreTranslateMessage(message);
}

void CDiaryDlg::OnSysCommand(UINT command) {
    // The version-information box answers IDM_ABOUTBOX here once it exists.
    CDialog::OnSysCommand(command);
}

void CDiaryDlg::OnPaint() {
    // The icon of the minimised window is painted here.
    CDialog::OnPaint();
}

QIcon CDiaryDlg::OnQueryDragIcon() {
    return m_hIcon;
}

void CDiaryDlg::OnSelectDay(LRESULT* result) {
    // The picked day is loaded here.
    *result = 0;
}

void CDiaryDlg::OnSave() {
    // The text box's text is written to the day file here.
}

void CDiaryDlg::OnClear() {
    // The text box is emptied here.
}

void CDiaryDlg::RefreshInfoPanel() {
    // The panel's two labels are recomputed here.
}

bool CDiaryDlg::DeleteDayFile() {
    // The day file is removed here, after the user's confirmation.
    return false;
}

void CDiaryDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);

    CWnd* body = GetDlgItem(IDC_BODY);
    if (body == nullptr) {
        return; // the controls do not exist yet
    }
    // Negative sizes (a minimised window reports 0 x 0) are taken as zero by MoveWindow.
    body->MoveWindow(190, 30, cx - 196, cy - 35, true);
    if (CWnd* remove = GetDlgItem(IDC_DELETE)) {
        remove->MoveWindow(20, cy - 28, 73, 20, true);
    }
    if (CWnd* save = GetDlgItem(IDC_SAVE)) {
        save->MoveWindow(97, cy - 28, 73, 20, true);
    }
    if (CWnd* clear = GetDlgItem(IDC_CLEAR)) {
        clear->MoveWindow(cx - 55, 7, 50, 18, true);
    }
    Invalidate(true);
}

void CDiaryDlg::OnGetMinMaxInfo(MinMaxInfo* info) {
    CDialog::OnGetMinMaxInfo(info);
    info->minTrackWidth = kMinTrackWidth;
    info->minTrackHeight = kMinTrackHeight;
}

void CDiaryDlg::OnDestroy() {
    CDialog::OnDestroy();
    // The placement and the day key are stored, then the text is saved, here.
}
