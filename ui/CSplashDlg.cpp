#include "CSplashDlg.h"

#include "BannerPainting.h"
#include "CDiaryDlg.h"
#include "CWinApp.h"
#include "RecoveryOffer.h"
#include "WindowWidget.h"
#include "resource.h"

#include <filesystem>

namespace {
constexpr UINT_PTR kFadeTimer = 1;
constexpr UINT kFadeIntervalMs = 2;
constexpr int kWidth = 412;
constexpr int kHeight = 72;
constexpr int kOpacityStep = 3;
constexpr int kOpaque = 255;
} // namespace

CSplashDlg::CSplashDlg(CWnd* parent) : CDialog(IDD_SPLASH, parent) {}

CSplashDlg::~CSplashDlg() = default;

const MessageMap* CSplashDlg::ThisMessageMap() {
    static const MessageMapEntry entries[] = {
        MapDestroy<&CSplashDlg::OnDestroy>(),
        MapTimer<&CSplashDlg::OnTimer>(),
        MapPaint<&CSplashDlg::OnPaint>(),
    };
    static const MessageMap map{CDialog::ThisMessageMap(), entries};
    return &map;
}

const MessageMap* CSplashDlg::GetMessageMap() const {
    return ThisMessageMap();
}

INT_PTR CSplashDlg::DoModal() {
    return CDialog::DoModal();
}

bool CSplashDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    MoveWindow(0, 0, kWidth, kHeight, true);
    const Rect work = WorkArea();
    const Point at = CentreWithin(kWidth, kHeight, work, work);
    MoveWindow(at.x, at.y, kWidth, kHeight, true);

    SetWindowText(QStringLiteral("ひよみ帳 起動中..."));
    m_nOpacity = 1;

    m_pfnSetOpacity = LookUpWindowOpacityFunction();
    if (!m_pfnSetOpacity) {
        return false; // no fade: the banner stays, opaque, until the user closes it
    }
    SetTimer(kFadeTimer, kFadeIntervalMs);
    return true;
}

void CSplashDlg::OnTimer(UINT_PTR id) {
    if (id != kFadeTimer || !m_pfnSetOpacity) {
        return;
    }
    m_nOpacity += kOpacityStep;
    if (m_nOpacity < kOpaque) {
        SetExStyle(GetExStyle() | WS_EX_LAYERED);
        m_pfnSetOpacity(*this, m_nOpacity);
    } else {
        KillTimer(kFadeTimer);
        CDialog::OnOK();
    }
}

void CSplashDlg::OnPaint() {
    CDialog::OnPaint();
    PaintBanner(*this);
}

void CSplashDlg::OnDestroy() {
    CDialog::OnDestroy();
    // The diary runs from here for the whole session: the hidden banner must not stay in a screen
    // reader's tree that long.
    if (auto* window = dynamic_cast<WindowWidget*>(GetSafeHwnd())) {
        window->releaseNativeWindow();
    }

    // Texts left unsaved by a program that ended without closing are offered before the diary
    // window shows, so that it can start on the restored one.
    std::optional<RecoveredText> recovered = OfferLeftRecoveries(std::filesystem::current_path().string());

    // The diary window runs from here, while the banner's window, hidden, is being destroyed. It
    // becomes the main window before its own window exists, so it has no owner.
    CDiaryDlg diary;
    if (recovered) {
        diary.StartWithRecoveredText(std::move(*recovered));
    }
    if (CWinApp* app = AfxGetApp()) {
        app->m_pMainWnd = &diary;
    }
    diary.DoModal();
}
