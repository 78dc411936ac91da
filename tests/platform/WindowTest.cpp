/*
 * Exercises the platform window layer through dialogs run with RunModal: timers and size
 * notifications delivered through a message table, window placement and centring, the system menu,
 * tooltips and window opacity. Each test does its work inside the dialog's nested loop, copies
 * what it needs into locals, and checks the results after DoModal returns.
 */
#include "CMenu.h"
#include "CToolTipCtrl.h"
#include "ModalRun.h"
#include "RecordingDialog.h"
#include "TipWatcher.h"
#include "WindowMenu.h"
#include "WindowOpacity.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Timer 9 kills itself at its first tick, so exactly one tick of it is logged, while other timers
// keep firing.
class TimerDialog : public RecordingDialog {
public:
    std::vector<UINT_PTR> ticks;
    std::vector<QSize> sizes;
    std::vector<UINT> sizeTypes;

    static const MessageMap* ThisMessageMap() {
        static const MessageMapEntry entries[] = {
            MapTimer<&TimerDialog::OnTimer>(),
            MapSize<&TimerDialog::OnSize>(),
        };
        static const MessageMap map{RecordingDialog::ThisMessageMap(), entries};
        return &map;
    }
    const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

protected:
    void OnTimer(UINT_PTR id) {
        ticks.push_back(id);
        if (id == 9) {
            KillTimer(9);
        }
    }
    void OnSize(UINT type, int cx, int cy) {
        sizeTypes.push_back(type);
        sizes.emplace_back(cx, cy);
    }
};

TEST(WindowTimerTest, TicksCarryTheirNumberStopWhenKilledAndNeverOutliveTheWindow) {
    TimerDialog dialog;
    RunModal(dialog, [&] {
        dialog.SetTimer(9, 1);
        dialog.SetTimer(4, 1);
        // Waits up to 2 s for three ticks of timer 4.
        PumpUntil([&] { return std::count(dialog.ticks.begin(), dialog.ticks.end(), 4) >= 3; }, 2000);
        dialog.EndDialog(IDOK);
    });
    Pump(30);
    EXPECT_EQ(std::count(dialog.ticks.begin(), dialog.ticks.end(), 9), 1); // killed at its first tick
    EXPECT_GE(std::count(dialog.ticks.begin(), dialog.ticks.end(), 4), 3);
    const std::size_t afterRun = dialog.ticks.size();
    Pump(30);
    EXPECT_EQ(dialog.ticks.size(), afterRun);
    EXPECT_FALSE(dialog.HasTimer(4));
}

TEST(WindowSizeTest, FirstSizeComesBeforeControlsAndMinimisingReportsZero) {
    TimerDialog dialog;
    std::vector<QSize> sizes;
    std::vector<UINT> types;
    QSize client;
    RunModal(dialog, [&] {
        dialog.MoveWindow(10, 10, 600, 400, true);
        client = dialog.GetClientRect().size(); // the outer size less the frame
        dialog.ShowWindow(SW_SHOWMINIMIZED);
        PumpUntil([&] { return dialog.IsIconic(); }, 1000);
        dialog.ShowWindow(SW_SHOWNORMAL);
        PumpUntil([&] { return !dialog.IsIconic(); }, 1000);
        sizes = dialog.sizes;
        types = dialog.sizeTypes;
    });
    // sizes[0] is logged at creation, [1] after MoveWindow, [2] while minimised and [3] after the
    // restore.
    ASSERT_GE(sizes.size(), 4u);
    EXPECT_EQ(types.front(), SIZE_RESTORED); // at creation
    EXPECT_EQ(sizes[1], client);
    EXPECT_EQ(sizes[2], QSize(0, 0));
    EXPECT_EQ(types[2], SIZE_MINIMIZED);
    EXPECT_EQ(sizes[3], client);
}

TEST(WindowPlacementTest, OuterRectanglesCentringAndTheSnapshotTakenBeforeHiding) {
    RecordingDialog dialog;
    WindowPlacementRecord atDestroy;
    // The snapshot is taken in OnDestroy, and it still reports the maximised state and the normal
    // rectangle.
    dialog.onDestroy = [&] { atDestroy = dialog.GetWindowPlacement(); };
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QRect centred;
    Rect workArea;
    RunModal(dialog, [&] {
        dialog.MoveWindow(0, 0, 640, 480, true);
        dialog.CenterWindow();
        centred = dialog.GetWindowRect();
        workArea = dialog.WorkArea();
        dialog.MoveWindow(30, 40, 700, 500, true);
        dialog.ShowWindow(SW_SHOWMAXIMIZED);
        PumpUntil([&] { return dialog.IsZoomed(); }, 1000);
    });
    // For example, a 1024x768 work area at 0,0 would place the 640x480 window at 192,144.
    EXPECT_EQ(centred, QRect(work.left() + (work.width() - 640) / 2, work.top() + (work.height() - 480) / 2,
                             640, 480));
    // QRect::right() and bottom() are inclusive, while Rect holds the edge one past them, hence
    // the +1.
    EXPECT_EQ(workArea, (Rect{work.left(), work.top(), work.right() + 1, work.bottom() + 1}));
    EXPECT_EQ(atDestroy.showCmd, SW_SHOWMAXIMIZED);
    // The rectangle from before maximising: 30,40 plus the 700x500 outer size gives 730,540.
    EXPECT_EQ(atDestroy.rcNormalPosition, (Rect{30, 40, 730, 540}));
}

TEST(WindowPlacementTest, HiddenByTheStoredCommandTheVisibleTemplateStillShowsIt) {
    RecordingDialog dialog;
    dialog.initDialog = [&] {
        dialog.ShowWindow(SW_HIDE);
        dialog.ShowWindow(99); // no show command: nothing happens
        return true;
    };
    bool visible = false;
    // Despite SW_HIDE in OnInitDialog, the window ends up shown normally.
    RunModal(dialog, [&] { visible = dialog.IsWindowVisible() && !dialog.IsIconic() && !dialog.IsZoomed(); });
    EXPECT_TRUE(visible);
}

TEST(WindowMenuTest, PlatformItemsThenTheAppendedOnes) {
    RecordingDialog dialog;
    QStringList texts;
    std::vector<UINT> commands;
    RunModal(dialog, [&] {
        CMenu* menu = dialog.GetSystemMenu(false);
        ASSERT_NE(menu, nullptr);
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, 16, QStringLiteral("ひよみ帳 のバージョン情報(&A)..."));
        QMenu qmenu;
        FillWindowMenu(qmenu, dialog);
        for (const QAction* action : qmenu.actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            commands.push_back(action->isSeparator() ? 0 : action->data().toUInt());
        }
    });
    // The platform items come first. The appended separator and item follow after Close.
    EXPECT_EQ(texts, (QStringList{"元のサイズに戻す(&R)", "移動(&M)", "サイズ変更(&S)", "最小化(&N)",
                                  "最大化(&X)", "-", "閉じる(&C)", "-", "ひよみ帳 のバージョン情報(&A)..."}));
    // Separators are recorded as 0, and the appended item carries its id, 16.
    EXPECT_EQ(commands, (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0,
                                           SC_CLOSE, 0, 16}));
}

TEST(WindowMenuTest, WindowWithoutCaptionHasNone) {
    RecordingDialog splash(IDD_SPLASH);
    bool none = false;
    // The splash template has no caption, so GetSystemMenu returns null.
    RunModal(splash, [&] { none = splash.GetSystemMenu(false) == nullptr; });
    EXPECT_TRUE(none);
}

TEST(WindowMenuTest, CloseItemEndsInTheCloseRequest) {
    RecordingDialog dialog;
    // SC_CLOSE becomes OnCancel, which ends the run with IDCANCEL.
    const INT_PTR result = RunModal(dialog, [&] { dialog.SendMessage(Message::SysCommand(SC_CLOSE)); });
    EXPECT_EQ(result, IDCANCEL);
}

TEST(ToolTipTest, ToolsShowTheirStringOnlyWhileTheOwnerIsActive) {
    RecordingDialog dialog;
    CToolTipCtrl tips;
    QString whileActive;
    QString forLabel;
    // Sentinel values, so an empty result can be told apart from a step that never ran.
    QString whileInactive = QStringLiteral("unset");
    QString deactivated = QStringLiteral("unset");
    RunModal(dialog, [&] {
        tips.Create(&dialog);
        tips.Activate(true);
        tips.AddTool(dialog.GetDlgItem(IDC_SAVE), IDS_TIP_SAVE);
        QWidget* save = dialog.GetDlgItem(IDC_SAVE)->GetSafeHwnd();
        QWidget* label = dialog.GetDlgItem(IDC_SIZE_LABEL)->GetSafeHwnd();
        const auto hover = [](QWidget* w) { return TipWatcher::Hover(w); };
        dialog.GetSafeHwnd()->activateWindow();
        PumpUntil([&] { return dialog.GetSafeHwnd()->isActiveWindow(); }, 1000);
        whileActive = hover(save);
        // Reactivated because showing the tip may move the activation.
        dialog.GetSafeHwnd()->activateWindow();
        PumpUntil([&] { return dialog.GetSafeHwnd()->isActiveWindow(); }, 1000);
        // The label has no tool, so no tip appears.
        forLabel = hover(label);
        QWidget other;
        other.show();
        other.activateWindow();
        PumpUntil([&] { return other.isActiveWindow(); }, 1000);
        // The tip is not shown while another window is active.
        whileInactive = hover(save);
        dialog.GetSafeHwnd()->activateWindow();
        PumpUntil([&] { return dialog.GetSafeHwnd()->isActiveWindow(); }, 1000);
        tips.Activate(false);
        deactivated = hover(save);
    });
    EXPECT_EQ(whileActive, QStringLiteral("現在編集中の日記を保存します"));
    EXPECT_EQ(forLabel, QString());
    EXPECT_EQ(whileInactive, QString());
    EXPECT_EQ(deactivated, QString());
    // Checked after the run: the control was destroyed with its window.
    EXPECT_FALSE(tips.IsCreated()); // went with the window
}

TEST(WindowOpacityTest, LookupGivesThePlatformsFunctionOrTheTestsChoice) {
    // nullopt clears the test override. An empty function makes the lookup fail.
    SetWindowOpacityFunctionForTests(std::nullopt);
    EXPECT_TRUE(static_cast<bool>(LookUpWindowOpacityFunction())); // off-screen windows keep an opacity
    SetWindowOpacityFunctionForTests(WindowOpacityFunction{});
    EXPECT_FALSE(static_cast<bool>(LookUpWindowOpacityFunction()));
    SetWindowOpacityFunctionForTests(std::nullopt);

    RecordingDialog dialog;
    double opacity = 0;
    RunModal(dialog, [&] {
        LookUpWindowOpacityFunction()(dialog, 128);
        opacity = dialog.GetSafeHwnd()->windowOpacity();
    });
    // 128 on the 0 to 255 scale becomes an opacity of about 0.502.
    EXPECT_NEAR(opacity, 128 / 255.0, 0.01);
}

} // namespace
