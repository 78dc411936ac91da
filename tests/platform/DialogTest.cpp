/*
 * Drives the diary dialog through Qt as a user would and checks which command ids reach the
 * dialog's handling. RunModal starts a modal run and executes a lambda of steps inside it.
 * Afterwards the test compares RecordingDialog's commands list with the expected ids. Controls are
 * reached by template id through GetDlgItem and GetSafeHwnd, and keys are sent to
 * KeyTarget(dialog). Whatever a test needs from the window is copied into locals inside the steps,
 * because the window is destroyed by the time RunModal returns.
 */
#include "BodyEdit.h"
#include "CWinApp.h"
#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "ModalRun.h"
#include "MonthCalendar.h"
#include "RecordingDialog.h"
#include "Resources.h"

#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Yields null when the dialog has no item with that id. Otherwise it yields the QWidget behind the
// item.
QWidget* Control(CDialog& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item != nullptr ? item->GetSafeHwnd() : nullptr;
}

// focusId is the control focused before the key. expected lists the commands in the order they
// must arrive. ends says whether the key finishes the modal run, in which case the run's result is
// the last expected command.
struct KeyCase {
    const char* name;
    int focusId;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<int> expected;
    bool ends;
};
// Lets gtest print only the row's name instead of the struct's raw bytes.
void PrintTo(const KeyCase& row, std::ostream* out) {
    *out << row.name;
}

class DialogKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DialogKeyTest, KeyReachesTheTableAsTheDialogsKeyboardHandlingSays) {
    const KeyCase& c = GetParam();
    RecordingDialog dialog;
    bool running = false;
    // running is read inside the steps, after the key has been handled, so it shows whether that
    // key ended the run.
    const INT_PTR result = RunModal(dialog, [&] {
        Control(dialog, c.focusId)->setFocus();
        QTest::keyClick(KeyTarget(dialog), c.key, c.modifiers);
        running = dialog.IsModalRunning();
    });
    EXPECT_EQ(dialog.commands, c.expected);
    EXPECT_EQ(running, !c.ends);
    if (c.ends) {
        EXPECT_EQ(result, c.expected.back());
    }
}

// The row name becomes the test's suffix, so names stay unique identifiers. The rows cover several
// cases. Keypad Enter counts as Enter. Enter on a focused button presses that button instead of
// IDOK. Alt with a mnemonic letter presses its button from any focus. Alt+F4 arrives as IDCANCEL.
// A plain letter in the text box is typed and reported as EN_CHANGE.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogKeyTest,
    ::testing::Values(
        KeyCase{"escape_on_calendar", IDC_CALENDAR, Qt::Key_Escape, Qt::NoModifier, {IDCANCEL}, true},
        KeyCase{"escape_in_text_box", IDC_BODY, Qt::Key_Escape, Qt::NoModifier, {IDCANCEL}, true},
        KeyCase{"enter_on_calendar_without_default_button",
                IDC_CALENDAR,
                Qt::Key_Return,
                Qt::NoModifier,
                {IDOK},
                true},
        KeyCase{"keypad_enter_on_calendar", IDC_CALENDAR, Qt::Key_Enter, Qt::KeypadModifier, {IDOK}, true},
        KeyCase{"enter_on_focused_button_presses_it",
                IDC_SAVE,
                Qt::Key_Return,
                Qt::NoModifier,
                {IDC_SAVE},
                false},
        KeyCase{"alt_s_presses_save", IDC_CALENDAR, Qt::Key_S, Qt::AltModifier, {IDC_SAVE}, false},
        KeyCase{
            "alt_d_presses_delete_from_text_box", IDC_BODY, Qt::Key_D, Qt::AltModifier, {IDC_DELETE}, false},
        KeyCase{"alt_f4_is_a_close_request", IDC_BODY, Qt::Key_F4, Qt::AltModifier, {IDCANCEL}, true},
        KeyCase{
            "plain_letter_in_text_box_is_typed", IDC_BODY, Qt::Key_S, Qt::NoModifier, {EN_CHANGE}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The body box is multi-line. Enter there inserts a CR LF break, so the text becomes "a\r\n",
// instead of reaching the default button or IDOK.
TEST(DialogTest, EnterInTheTextBoxInsertsABreakAndClosesNothing) {
    RecordingDialog dialog;
    std::string text;
    bool running = false;
    RunModal(dialog, [&] {
        Control(dialog, IDC_BODY)->setFocus();
        QTest::keyClicks(KeyTarget(dialog), "a");
        QTest::keyClick(KeyTarget(dialog), Qt::Key_Return);
        text = dialog.m_editBody.GetText();
        running = dialog.IsModalRunning();
    });
    EXPECT_EQ(text, "a\r\n");
    EXPECT_TRUE(running);
    EXPECT_EQ(std::count(dialog.commands.begin(), dialog.commands.end(), IDOK), 0);
    EXPECT_EQ(std::count(dialog.commands.begin(), dialog.commands.end(), IDC_SAVE), 0);
}

// focusedId maps the focus widget to the control that is or contains it, because the calendar's
// focus sits on an inner child. It returns 0 when no listed control holds the focus.
TEST(DialogTest, TabFollowsTheTemplatesTabStopsBothWays) {
    RecordingDialog dialog;
    std::vector<int> forward;
    std::vector<int> backward;
    const auto focusedId = [&] {
        for (int id : {IDC_CALENDAR, IDC_BODY, IDC_SAVE, IDC_DELETE, IDC_CLEAR}) {
            QWidget* control = Control(dialog, id);
            QWidget* focus = dialog.GetSafeHwnd()->focusWidget();
            if (focus != nullptr && (focus == control || control->isAncestorOf(focus))) {
                return id;
            }
        }
        return 0;
    };
    RunModal(dialog, [&] {
        forward.push_back(focusedId()); // the first tab stop has the focus after start
        // Five tabs from the calendar pass all five stops and wrap back to the calendar.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(KeyTarget(dialog), Qt::Key_Tab);
            forward.push_back(focusedId());
        }
        // Backtab from the calendar wraps backwards to Clear, then steps to Delete.
        QTest::keyClick(KeyTarget(dialog), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.push_back(focusedId());
        QTest::keyClick(KeyTarget(dialog), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.push_back(focusedId());
    });
    EXPECT_EQ(forward,
              (std::vector<int>{IDC_CALENDAR, IDC_BODY, IDC_SAVE, IDC_DELETE, IDC_CLEAR, IDC_CALENDAR}));
    EXPECT_EQ(backward, (std::vector<int>{IDC_CLEAR, IDC_DELETE}));
}

TEST(DialogTest, FalseFromInitLeavesTheFocusAlone) {
    RecordingDialog dialog;
    dialog.initDialog = [] { return false; };
    // A non-null value that no widget has, so the check passes only if the step ran and found no
    // focus at all.
    QWidget* focus = reinterpret_cast<QWidget*>(1);
    RunModal(dialog, [&] { focus = dialog.GetSafeHwnd()->focusWidget(); });
    EXPECT_EQ(focus, nullptr);
}

// A close request from the window manager is ignored at the Qt level so the window stays. It is
// then routed as IDCANCEL, which ends the run with that result.
TEST(DialogTest, CloseBoxIsRefusedByQtAndBecomesTheCancelCommand) {
    RecordingDialog dialog;
    bool accepted = true;
    const INT_PTR result = RunModal(dialog, [&] {
        QCloseEvent close;
        QApplication::sendEvent(dialog.GetSafeHwnd(), &close);
        accepted = close.isAccepted();
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dialog.commands, std::vector<int>{IDCANCEL});
}

// setBytes changes the text without a notification, so only the typed "x" produces EN_CHANGE.
// Emitting picked stands for a user's date choice and gives MCN_SELECT.
TEST(DialogTest, ControlsReportClicksEditsAndPicks) {
    RecordingDialog dialog;
    RunModal(dialog, [&] {
        QTest::mouseClick(Control(dialog, IDC_CLEAR), Qt::LeftButton);
        auto* edit = qobject_cast<BodyEdit*>(Control(dialog, IDC_BODY));
        edit->setBytes("program's own text"); // no notification
        edit->setFocus();
        QTest::keyClicks(KeyTarget(dialog), "x");
        auto* calendar = qobject_cast<MonthCalendar*>(Control(dialog, IDC_CALENDAR));
        emit calendar->picked(QDate(2011, 9, 5));
    });
    EXPECT_EQ(dialog.commands, (std::vector<int>{IDC_CLEAR, EN_CHANGE, MCN_SELECT}));
}

// The calendar's year field takes Enter (accept the year) and Escape (abandon it) for itself; the
// dialog must not close under the user's typing.
TEST(DialogTest, EnterAndEscapeInTheCalendarsYearFieldFinishTheEditAndCloseNothing) {
    // Each key gets a fresh dialog, so a close by the first key cannot hide a close by the second.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        RecordingDialog dialog;
        bool fieldHadFocus = false;
        bool running = false;
        bool fieldHidden = false;
        int yearBefore = 0;
        int yearAfter = 0;
        RunModal(dialog, [&] {
            auto* calendar = qobject_cast<MonthCalendar*>(Control(dialog, IDC_CALENDAR));
            QCalendarWidget* widget = calendar->calendarWidget();
            widget->setCurrentPage(2011, 9);
            yearBefore = widget->yearShown();
            // The year button and the year spin box are found by the object names Qt gives to the
            // calendar's internal children.
            QTest::mouseClick(widget->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton")),
                              Qt::LeftButton);
            auto* field = widget->findChild<QAbstractSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
            // The field takes the focus only after the click is processed, so events are pumped
            // until it becomes the key target or the 2000 limit passes.
            fieldHadFocus = PumpUntil([&] { return KeyTarget(dialog) == field; }, 2000);
            // Ctrl+A selects the shown year, so the typed digits replace it rather than append to
            // it.
            QTest::keyClick(KeyTarget(dialog), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(KeyTarget(dialog), "2020");
            QTest::keyClick(KeyTarget(dialog), key);
            running = dialog.IsModalRunning();
            fieldHidden = !field->isVisible();
            yearAfter = widget->yearShown();
        });
        EXPECT_TRUE(fieldHadFocus);
        EXPECT_TRUE(running) << "closed by key " << key;
        EXPECT_TRUE(dialog.commands.empty());
        EXPECT_TRUE(fieldHidden);
        // Return commits 2020. Escape abandons the edit and leaves the year shown before, here
        // 2011.
        EXPECT_EQ(yearAfter, key == Qt::Key_Return ? 2020 : yearBefore);
    }
}

// Positions are checked against DialogToPixels of the template's own rectangle, in the base units
// of the template's font. Texts keep their mnemonic mark, and the size label keeps its full-width
// colon.
TEST(DialogTest, ControlsStandWhereTheTemplateSaysInItsFontsUnits) {
    RecordingDialog dialog;
    const DialogTemplate* diary = Resources::FindDialog(IDD_DIARY);
    const DialogBaseUnits units = BaseUnitsOf(TemplateFont(*diary));
    QRect calendar;
    QString saveText;
    QString label;
    bool frameless = true;
    RunModal(dialog, [&] {
        calendar = Control(dialog, IDC_CALENDAR)->geometry();
        saveText = qobject_cast<QPushButton*>(Control(dialog, IDC_SAVE))->text();
        label = qobject_cast<QLabel*>(Control(dialog, IDC_SIZE_LABEL))->text();
        frameless = dialog.GetSafeHwnd()->windowFlags().testFlag(Qt::FramelessWindowHint);
    });
    EXPECT_EQ(calendar, DialogToPixels(units, 7, 20, 93, 123));
    EXPECT_EQ(saveText, QStringLiteral("保存(&S)"));
    EXPECT_EQ(label, QStringLiteral("ファイルサイズ："));
    EXPECT_FALSE(frameless);
}

TEST(DialogTest, DestroyMessageArrivesWhileControlsExistThenAllIsGone) {
    RecordingDialog dialog;
    CWinApp* app = AfxGetApp();
    // Making the dialog the main window lets the test see that destruction clears m_pMainWnd.
    app->m_pMainWnd = &dialog;
    bool hiddenAtDestroy = false;
    bool controlsAtDestroy = false;
    bool boundAtDestroy = false;
    // onDestroy must see the window already hidden while its controls and the body binding still
    // exist.
    dialog.onDestroy = [&] {
        hiddenAtDestroy = !dialog.GetSafeHwnd()->isVisible();
        controlsAtDestroy = Control(dialog, IDC_BODY) != nullptr && Control(dialog, IDC_CALENDAR) != nullptr;
        boundAtDestroy = dialog.m_editBody.Edit() != nullptr;
    };
    QPointer<QWidget> window;
    RunModal(dialog, [&] {
        window = dialog.GetSafeHwnd();
        // Ending the dialog with IDOK runs the whole teardown, after which the QPointer is null
        // because the widget was deleted.
        dialog.SendMessage(Message::Command(IDOK));
    });
    EXPECT_TRUE(hiddenAtDestroy);
    EXPECT_TRUE(controlsAtDestroy);
    EXPECT_TRUE(boundAtDestroy);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dialog.m_editBody.GetSafeHwnd(), nullptr);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
}

// EndDialog called inside init makes DoModal return IDCANCEL at once, without entering the run
// that would execute the steps.
TEST(DialogTest, EndDialogDuringInitSkipsTheRun) {
    RecordingDialog dialog;
    dialog.initDialog = [&] {
        dialog.EndDialog(IDCANCEL);
        return true;
    };
    bool ranSteps = false;
    const INT_PTR result = RunModal(dialog, [&] { ranSteps = true; });
    EXPECT_EQ(result, IDCANCEL);
    Pump(20); // the steps' timer fires here, outside any run
    EXPECT_TRUE(ranSteps);
}

TEST(DialogTest, UnknownTemplateGivesMinusOneWithoutAWindow) {
    // 4242 names no template: DoModal returns -1 without creating a window or sending any command.
    RecordingDialog dialog(4242);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_TRUE(dialog.commands.empty());
}

// The splash template is not visible. It stays hidden through init and is shown only once the run
// is idle, without a frame.
TEST(DialogTest, InvisibleTemplateIsShownOnceTheRunIsIdle) {
    RecordingDialog splash(IDD_SPLASH);
    bool visibleAfterInit = true;
    splash.initDialog = [&] {
        visibleAfterInit = splash.GetSafeHwnd()->isVisible();
        return false;
    };
    bool visibleInRun = false;
    bool frameless = false;
    RunModal(splash, [&] {
        visibleInRun = PumpUntil([&] { return splash.GetSafeHwnd()->isVisible(); }, 2000);
        frameless = splash.GetSafeHwnd()->windowFlags().testFlag(Qt::FramelessWindowHint);
    });
    EXPECT_FALSE(visibleAfterInit);
    EXPECT_TRUE(visibleInRun);
    EXPECT_TRUE(frameless);
}

// A nested modal box owned by the main window. During its run the owner is disabled and is the
// box's transient parent; afterwards the owner is enabled again.
TEST(DialogTest, OwnedDialogDisablesItsOwnerAndIsCentredOverIt) {
    RecordingDialog owner;
    bool ownerEnabledDuring = true;
    bool ownerEnabledAfter = false;
    QPoint ownerCentre;
    QPoint boxCentre;
    QWidget* transientParentWidget = nullptr;
    RunModal(owner, [&] {
        owner.MoveWindow(100, 100, 640, 480, true);
        AfxGetApp()->m_pMainWnd = &owner;
        RecordingDialog box(IDD_ABOUTBOX);
        RunModal(box, [&] {
            ownerEnabledDuring = owner.GetSafeHwnd()->isEnabled();
            ownerCentre = owner.GetWindowRect().center();
            boxCentre = box.GetWindowRect().center();
            const QWindow* parent = box.GetSafeHwnd()->windowHandle()->transientParent();
            transientParentWidget =
                parent == owner.GetSafeHwnd()->windowHandle() ? owner.GetSafeHwnd() : nullptr;
        });
        ownerEnabledAfter = owner.GetSafeHwnd()->isEnabled();
    });
    // Cleared here as well, so no later test finds this dialog recorded as the main window.
    AfxGetApp()->m_pMainWnd = nullptr;
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_TRUE(ownerEnabledAfter);
    EXPECT_NE(transientParentWidget, nullptr);
    // Centring is checked within 2 pixels of Manhattan distance to allow for rounding of odd
    // sizes.
    EXPECT_LE((ownerCentre - boxCentre).manhattanLength(), 2);
}

} // namespace
