/*
 * Tests the start-up banner. ProbedSplash wraps CSplashDlg to record what OnInitDialog leaves
 * behind, and it can kill timer 1 so that a test sends the ticks itself. The SplashTest fixture
 * swaps the window opacity setter for one that records each alpha and window. It also runs a 2 ms
 * timer that cancels the diary window once that window is in its modal run, noting the diary's
 * owner and whether the banner was still visible. Each test runs the banner through DoModal or
 * RunModal and then checks the recorded fade, geometry, painting or hand-over.
 */
#include "CDiaryDlg.h"
#include "CSplashDlg.h"
#include "DiaryFolder.h"
#include "ModalRun.h"
#include "ResourceLoader.h"
#include "WindowOpacity.h"
#include "resource.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <optional>

namespace {

// The banner as start-up runs it, with what a test needs to see of its initialisation.
class ProbedSplash : public CSplashDlg {
public:
    // Each field is filled only by OnInitDialog below. layeredAfterInit starts true, so a test
    // expecting false fails if init never ran.
    bool initResult = false;
    bool layeredAfterInit = true;
    bool timerAfterInit = false;
    bool freezeTimer = false; // the test drives the ticks itself

protected:
    // The style and timer are read right after the base init, before any tick can fire. Killing
    // timer 1 leaves the test's own Timer(1) messages as the only ticks.
    bool OnInitDialog() override {
        initResult = CSplashDlg::OnInitDialog();
        layeredAfterInit = (GetExStyle() & WS_EX_LAYERED) != 0;
        timerAfterInit = HasTimer(1);
        if (freezeTimer) {
            KillTimer(1);
        }
        return initResult;
    }
};

class SplashTest : public DiaryFolder {
protected:
    void SetUp() override {
        DiaryFolder::SetUp();
        // Every opacity change in a test lands here. Returning true reports success, so the banner
        // keeps fading.
        SetWindowOpacityFunctionForTests([this](CWnd& window, int alpha) {
            opacities.push_back(alpha);
            opacityWindows.push_back(&window);
            return true;
        });
        // Closes the diary window as soon as the hand-over has opened it, noting what it saw.
        m_closer.setInterval(2);
        // The diary runs its own modal loop after the banner closes. This poll waits until
        // m_pMainWnd is a CDiaryDlg in that loop, then cancels it so the test's DoModal or
        // RunModal can return.
        QObject::connect(&m_closer, &QTimer::timeout, [this] {
            auto* diary = dynamic_cast<CDiaryDlg*>(AfxGetApp()->m_pMainWnd);
            if (diary == nullptr || !diary->IsModalRunning()) {
                return;
            }
            ++diaryRuns;
            // The diary window's transient parent is what the main-window test expects to be null.
            diaryOwner = diary->GetSafeHwnd()->windowHandle()->transientParent();
            splashVisibleDuringDiary = splashWidget && splashWidget->isVisible();
            diary->SendMessage(Message::Command(IDCANCEL));
        });
        m_closer.start();
    }
    void TearDown() override {
        m_closer.stop();
        // Passing nullopt drops the override so that later tests see no recorder.
        SetWindowOpacityFunctionForTests(std::nullopt);
        DiaryFolder::TearDown();
    }

    std::vector<int> opacities;
    std::vector<CWnd*> opacityWindows;
    int diaryRuns = 0;
    // This is a non-null sentinel, so an expected null only passes if the closer really recorded
    // the diary's owner.
    QWindow* diaryOwner = reinterpret_cast<QWindow*>(1);
    bool splashVisibleDuringDiary = true;
    // QPointer becomes null once the banner's widget is destroyed, which the main-window test
    // relies on.
    QPointer<QWidget> splashWidget;

private:
    QTimer m_closer;
};

// The counter starts at 1 and each tick adds 3, so tick k sets alpha 1+3k. Tick 1 gives 4 and tick
// 84 gives 253, which is (253-4)/3+1 = 84 values.
std::vector<int> ExpectedFade() {
    std::vector<int> values;
    for (int alpha = 4; alpha <= 253; alpha += 3) {
        values.push_back(alpha);
    }
    return values;
}

// The 85th tick takes the counter to 1+3*85 = 256. It sets no opacity and ends the dialog with
// IDOK, after which the closer sees one diary run.
TEST_F(SplashTest, FadesThrough4To253InStepsOf3AndClosesItselfOnTick85) {
    ProbedSplash splash;
    AfxGetApp()->m_pMainWnd = &splash;
    const INT_PTR result = splash.DoModal();
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(splash.initResult);
    EXPECT_TRUE(splash.timerAfterInit);
    // The layered style is only added by the first tick, as the next test checks.
    EXPECT_FALSE(splash.layeredAfterInit); // opaque and not layered until the first tick
    EXPECT_EQ(opacities, ExpectedFade());
    EXPECT_EQ(opacities.size(), 84u);
    EXPECT_EQ(splash.OpacityCounter(), 256);
    for (CWnd* window : opacityWindows) {
        EXPECT_EQ(window, &splash);
    }
    EXPECT_EQ(diaryRuns, 1);
}

// A Timer(2) message must leave the opacities empty and the counter at 1. After 84 ticks of id 1
// the banner is still modal, and the 85th ends it.
TEST_F(SplashTest, TicksDrivenThroughTheTable_OtherTimersIgnored) {
    ProbedSplash splash;
    splash.freezeTimer = true;
    AfxGetApp()->m_pMainWnd = &splash;
    std::vector<int> afterOtherTimer;
    int counterAfterOtherTimer = 0;
    bool layeredAfterFirst = false;
    bool runningAfter84 = false;
    bool runningAfter85 = true;
    RunModal(splash, [&] {
        splash.SendMessage(Message::Timer(2));
        afterOtherTimer = opacities;
        counterAfterOtherTimer = splash.OpacityCounter();
        splash.SendMessage(Message::Timer(1));
        layeredAfterFirst = (splash.GetExStyle() & WS_EX_LAYERED) != 0;
        for (int tick = 2; tick <= 84; ++tick) {
            splash.SendMessage(Message::Timer(1));
        }
        runningAfter84 = splash.IsModalRunning();
        splash.SendMessage(Message::Timer(1));
        runningAfter85 = splash.IsModalRunning();
    });
    EXPECT_TRUE(afterOtherTimer.empty());
    EXPECT_EQ(counterAfterOtherTimer, 1);
    EXPECT_TRUE(layeredAfterFirst);
    EXPECT_EQ(opacities, ExpectedFade());
    EXPECT_TRUE(runningAfter84);
    EXPECT_FALSE(runningAfter85);
}

// Centre of the work area minus half the strip. For a work area at 0,0 of 1920x1040: left =
// 1920/2-206 = 754 and top = 1040/2-36 = 484.
TEST_F(SplashTest, StripOf412x72CentredOnTheWorkAreaTitledAndFrameless) {
    ProbedSplash splash;
    splash.freezeTimer = true;
    AfxGetApp()->m_pMainWnd = &splash;
    QRect outer;
    QSize client;
    QString title;
    bool frameless = false;
    RunModal(splash, [&] {
        outer = splash.GetWindowRect();
        client = splash.GetClientRect().size();
        title = splash.GetWindowText();
        frameless = splash.GetSafeHwnd()->windowFlags().testFlag(Qt::FramelessWindowHint);
    });
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const int left = (work.left() + work.left() + work.width()) / 2 - 206;
    const int top = (work.top() + work.top() + work.height()) / 2 - 36;
    EXPECT_EQ(outer, QRect(left, top, 412, 72));
    EXPECT_EQ(client, QSize(412, 72));
    EXPECT_EQ(title, QStringLiteral("ひよみ帳 起動中..."));
    EXPECT_TRUE(frameless);
}

// Grabbing twice forces two paints. The bitmap is 413 wide but the client only 412, so every
// sampled point lies inside 412x72, including the last drawn pixel 411,71.
TEST_F(SplashTest, PaintsTheWholePictureAtTheOriginEveryTime) {
    ProbedSplash splash;
    splash.freezeTimer = true;
    AfxGetApp()->m_pMainWnd = &splash;
    QImage first;
    QImage second;
    RunModal(splash, [&] {
        first = splash.GetSafeHwnd()->grab().toImage();
        second = splash.GetSafeHwnd()->grab().toImage(); // a second paint draws it all again
    });
    const QImage picture = LoadResourceBitmap(IDB_BANNER);
    ASSERT_EQ(picture.size(), QSize(413, 72));
    ASSERT_EQ(first.size(), QSize(412, 72)); // the picture's last column is cut off
    for (const QPoint at : {QPoint(0, 0), QPoint(411, 71), QPoint(206, 36), QPoint(100, 20)}) {
        EXPECT_EQ(first.pixel(at), picture.pixel(at)) << at.x() << "," << at.y();
        EXPECT_EQ(second.pixel(at), picture.pixel(at)) << at.x() << "," << at.y();
    }
}

// With an empty opacity function, init returns false and starts no timer. The counter stays at 1
// and the banner waits until Escape, which yields IDCANCEL.
TEST_F(SplashTest, WithoutWindowOpacityNoFadeAndTheBannerWaitsForTheUser) {
    SetWindowOpacityFunctionForTests(WindowOpacityFunction{});
    ProbedSplash splash;
    AfxGetApp()->m_pMainWnd = &splash;
    bool stillRunning = false;
    bool layered = true;
    const INT_PTR result = RunModal(splash, [&] {
        Pump(100);
        stillRunning = splash.IsModalRunning();
        layered = (splash.GetExStyle() & WS_EX_LAYERED) != 0;
        QTest::keyClick(KeyTarget(splash), Qt::Key_Escape);
    });
    EXPECT_FALSE(splash.initResult);
    EXPECT_FALSE(splash.timerAfterInit);
    EXPECT_TRUE(stillRunning);
    EXPECT_FALSE(layered);
    EXPECT_EQ(splash.OpacityCounter(), 1);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(diaryRuns, 1); // the diary window opens all the same
}

// One row for each way of closing the banner early, with the DoModal result it should give.
struct EarlyClose {
    const char* name;
    int how; // 0 Enter, 1 Escape, 2 close request
    INT_PTR result;
};
// Lets gtest print the row by its name in failure messages.
void PrintTo(const EarlyClose& row, std::ostream* out) {
    *out << row.name;
}

class SplashEarlyCloseTest : public SplashTest, public ::testing::WithParamInterface<EarlyClose> {};

// Waits up to 2000 ms for at least 3 fade steps, then closes the banner. The count taken at the
// close must be below the full 84 and must not grow afterwards.
TEST_P(SplashEarlyCloseTest, ClosesAtOnceStopsTheFadeAndOpensTheDiary) {
    ProbedSplash splash;
    AfxGetApp()->m_pMainWnd = &splash;
    std::size_t fadeStepsAtClose = 0;
    const INT_PTR result = RunModal(splash, [&] {
        PumpUntil([&] { return opacities.size() >= 3; }, 2000);
        switch (GetParam().how) {
        case 0:
            QTest::keyClick(KeyTarget(splash), Qt::Key_Return);
            break;
        case 1:
            QTest::keyClick(KeyTarget(splash), Qt::Key_Escape);
            break;
        default: {
            QCloseEvent close;
            QApplication::sendEvent(splash.GetSafeHwnd(), &close);
        }
        }
        fadeStepsAtClose = opacities.size();
    });
    EXPECT_EQ(result, GetParam().result);
    EXPECT_LT(fadeStepsAtClose, 84u);
    EXPECT_EQ(opacities.size(), fadeStepsAtClose); // no tick after the close
    EXPECT_EQ(diaryRuns, 1);
}

// The name generator turns each row's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Table, SplashEarlyCloseTest,
                         ::testing::Values(EarlyClose{"enter", 0, IDOK}, EarlyClose{"escape", 1, IDCANCEL},
                                           EarlyClose{"close_request", 2, IDCANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sending IDOK by hand, with the timer frozen, ends the banner before any fade. Afterwards the
// diary has no owner, the banner is hidden and its widget gone, and m_pMainWnd is null.
TEST_F(SplashTest, MainWindowIsTheBannerThenTheOwnerlessDiaryThenNone) {
    ProbedSplash splash;
    splash.freezeTimer = true;
    AfxGetApp()->m_pMainWnd = &splash;
    CWnd* mainDuringBanner = nullptr;
    RunModal(splash, [&] {
        mainDuringBanner = AfxGetApp()->m_pMainWnd;
        splashWidget = splash.GetSafeHwnd();
        splash.SendMessage(Message::Command(IDOK));
    });
    EXPECT_EQ(mainDuringBanner, &splash);
    EXPECT_EQ(diaryRuns, 1);
    EXPECT_EQ(diaryOwner, nullptr);
    EXPECT_FALSE(splashVisibleDuringDiary);
    EXPECT_TRUE(splashWidget.isNull());
    EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
}

} // namespace
