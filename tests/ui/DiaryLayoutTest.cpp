/*
 * Drives the open diary window off-screen under the DiaryFolder fixture and checks its layout and
 * start state: the first outer rectangle, where a size message puts each control, the minimum
 * tracking size, the title, window menu, fonts and focus, the tooltips, and every way of closing.
 * Each test builds an OpenDiary, makes it the application's main window and runs it with RunModal.
 * The lambda reads the live controls into locals, and the checks run only after RunModal returns.
 * The closing tests then read today's day file and the settings file in the folder the fixture set
 * up.
 */
#include "CMenu.h"
#include "DialogTemplate.h"
#include "DiaryFolder.h"
#include "ModalRun.h"
#include "OpenDiary.h"
#include "PlatformSetup.h"
#include "TipWatcher.h"
#include "WindowMenu.h"
#include "resource.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolTip>

namespace {

// Rectangle of the control with this id, taken from the widget behind its handle, so it is
// relative to the dialog's client area as QWidget::geometry reports it.
QRect Geometry(CDialog& dialog, int id) {
    return dialog.GetDlgItem(id)->GetSafeHwnd()->geometry();
}

// Plain fixture for the tests that are not table driven.
class DiaryLayoutTest : public DiaryFolder {};

// Nothing is stored in the fresh settings file, so the window must take its first-run size and
// place.
TEST_F(DiaryLayoutTest, FreshStartIsA640x480OuterWindowCentredOnTheWorkArea) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QRect outer;
    bool visible = false;
    RunModal(diary, [&] {
        outer = diary.GetWindowRect();
        visible = diary.IsWindowVisible();
    });
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Centring uses integer division, so an odd remainder rounds down: on a 1920x1040 work area at
    // (0, 0) the expected rectangle is (640, 280, 640, 480).
    EXPECT_EQ(outer, QRect(work.left() + (work.width() - 640) / 2, work.top() + (work.height() - 480) / 2,
                           640, 480));
    EXPECT_TRUE(visible);
}

// One row of the size table: the size type and client width and height carried by the size
// message, and the rectangles expected afterwards for the body, Delete, Save and Clear.
struct SizeCase {
    const char* name;
    UINT type;
    int cx, cy;
    QRect body, remove, save, clear;
};
void PrintTo(const SizeCase& row, std::ostream* out) {
    *out << row.name;
}

class DiaryOnSizeTest : public DiaryFolder, public ::testing::WithParamInterface<SizeCase> {};

// The message is sent directly rather than the window being resized, so the rectangles depend only
// on the row's numbers.
TEST_P(DiaryOnSizeTest, ControlsFollowTheClientSize) {
    const SizeCase& c = GetParam();
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QRect body, remove, save, clear, calendar, calendarAfter;
    RunModal(diary, [&] {
        calendar = Geometry(diary, IDC_CALENDAR);
        diary.SendMessage(Message::Size(c.type, c.cx, c.cy));
        body = Geometry(diary, IDC_BODY);
        remove = Geometry(diary, IDC_DELETE);
        save = Geometry(diary, IDC_SAVE);
        clear = Geometry(diary, IDC_CLEAR);
        calendarAfter = Geometry(diary, IDC_CALENDAR);
    });
    // The rows follow body = (190, 30, cx-196, cy-35), Delete and Save at y = cy-28 and Clear at x
    // = cx-55. For 600x400 that gives a 404x365 body, buttons at y 372 and Clear at x 545; for 0x0
    // only the body's size is held at zero, while the positions go negative.
    EXPECT_EQ(body, c.body);
    EXPECT_EQ(remove, c.remove);
    EXPECT_EQ(save, c.save);
    EXPECT_EQ(clear, c.clear);
    EXPECT_EQ(calendarAfter, calendar); // never moved
}

// Minimised: the formulae give negative sizes, taken as zero.
INSTANTIATE_TEST_SUITE_P(
    Table, DiaryOnSizeTest,
    ::testing::Values(SizeCase{"client_600x400", SIZE_RESTORED, 600, 400, QRect(190, 30, 404, 365),
                               QRect(20, 372, 73, 20), QRect(97, 372, 73, 20), QRect(545, 7, 50, 18)},
                      SizeCase{"maximised_1280x1000", SIZE_MAXIMIZED, 1280, 1000, QRect(190, 30, 1084, 965),
                               QRect(20, 972, 73, 20), QRect(97, 972, 73, 20), QRect(1225, 7, 50, 18)},
                      SizeCase{"minimised_0x0", SIZE_MINIMIZED, 0, 0, QRect(190, 30, 0, 0),
                               QRect(20, -28, 73, 20), QRect(97, -28, 73, 20), QRect(-55, 7, 50, 18)}),
    [](const auto& info) { return std::string(info.param.name); });

// Before the window exists the size message must still return 0 and must not create or look up any
// control.
TEST_F(DiaryLayoutTest, SizeChangeWithoutControlsMovesNothing) {
    OpenDiary diary; // no window yet
    EXPECT_EQ(diary.SendMessage(Message::Size(SIZE_RESTORED, 600, 400)), 0);
    EXPECT_EQ(diary.GetDlgItem(IDC_BODY), nullptr);
}

// Only maxTrackWidth is preset, so the check shows that the handler writes the two minimums and
// leaves the other fields as they were.
TEST_F(DiaryLayoutTest, MinimumTrackingSizeIs500x375FrameIncluded) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    MinMaxInfo info;
    info.maxTrackWidth = 1234;
    diary.SendMessage(Message::GetMinMaxInfo(&info));
    EXPECT_EQ(info.minTrackWidth, 500);
    EXPECT_EQ(info.minTrackHeight, 375);
    EXPECT_EQ(info.maxTrackWidth, 1234); // the rest stays as the platform filled it

    QSize outerMinimum;
    QRect afterShrink;
    RunModal(diary, [&] {
        QWidget* window = diary.GetSafeHwnd();
        // The frame is the difference between the outer and client sizes; adding it to the
        // widget's minimum gives the outer minimum, which must be 500x375.
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        outerMinimum = window->minimumSize() + frame;
        // A request for 300x200 is below the minimum and must be clamped up to it.
        diary.MoveWindow(50, 50, 300, 200, true);
        afterShrink = diary.GetWindowRect();
    });
    EXPECT_EQ(outerMinimum, QSize(500, 375));
    EXPECT_GE(afterShrink.width(), 500);
    EXPECT_GE(afterShrink.height(), 375);
}

TEST_F(DiaryLayoutTest, StartStateTitleMenuIconFontsAndFocus) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QString title;
    QStringList menuTail;
    QList<UINT> menuCommands;
    QStringList menuKeys;
    UINT aboutCommand = 0;
    UINT searchCommand = 0;
    QFont bodyFont;
    QFont labelFont;
    bool calendarHasFocus = false;
    bool membersBound = false;
    bool iconSet = false;
    RunModal(diary, [&] {
        title = diary.GetWindowText();
        QMenu menu;
        FillWindowMenu(menu, diary);
        const QList<QAction*> actions = menu.actions();
        // The last eight menu actions: a separator and the seven diary items. Each item's text,
        // command and shortcut are recorded.
        for (qsizetype i = actions.size() - 8; i < actions.size(); ++i) {
            // The lock's item says what to install where the engine is missing: its first words.
            menuTail << (actions[i]->isSeparator() ? "-" : actions[i]->text().section(QStringLiteral(" ("), 0, 0));
            menuCommands << actions[i]->data().toUInt();
            menuKeys << actions[i]->shortcut().toString();
        }
        // Index size-7 is the first item after the separator, the search item.
        searchCommand = actions[actions.size() - 7]->data().toUInt();
        aboutCommand = actions.back()->data().toUInt();
        bodyFont = diary.GetDlgItem(IDC_BODY)->GetSafeHwnd()->font();
        labelFont = diary.GetDlgItem(IDC_SIZE_LABEL)->GetSafeHwnd()->font();
        QWidget* focus = diary.GetSafeHwnd()->focusWidget();
        QWidget* calendar = diary.GetDlgItem(IDC_CALENDAR)->GetSafeHwnd();
        // Focus can sit on a child widget inside the calendar, so an ancestor counts as the
        // calendar too.
        calendarHasFocus = focus != nullptr && (focus == calendar || calendar->isAncestorOf(focus));
        membersBound = diary.m_editBody.Edit() != nullptr && diary.m_calendar.Calendar() != nullptr &&
                       diary.m_staticSize.Label() != nullptr && diary.m_staticCount.Label() != nullptr;
        iconSet = !diary.GetSafeHwnd()->windowIcon().isNull();
    });
    EXPECT_EQ(title, QStringLiteral("ひよみ帳"));
    EXPECT_EQ(menuTail, (QStringList{"-", QStringLiteral("検索(&F)..."), QStringLiteral("印刷(&P)..."),
                                     QStringLiteral("書き出し(&E)..."), QStringLiteral("この日の記録(&D)..."),
                                     QStringLiteral("一年の記録(&Y)..."), QStringLiteral("日記に鍵をかける(&L)..."),
                                     QStringLiteral("ひよみ帳 のバージョン情報(&A)...")}));
    // mid(2, 4) skips the separator and search and takes print, export, same day and year.
    EXPECT_EQ(menuCommands.mid(2, 4), (QList<UINT>{IDM_PRINT, IDM_EXPORT, IDM_SAME_DAY, IDM_YEAR}));
    // Each item's key beside it.
    EXPECT_EQ(menuKeys, (QStringList{"", "Ctrl+F", "Ctrl+P", "Ctrl+E", "Ctrl+Shift+D", "Ctrl+Shift+Y", "", ""}));
    EXPECT_EQ(aboutCommand, static_cast<UINT>(IDM_ABOUTBOX));
    EXPECT_EQ(searchCommand, static_cast<UINT>(IDM_SEARCH));
    const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    // The body font is 12 points at the screen's logical dpi, written as dpi*120/720: at 96 dpi
    // that is 16 pixels.
    EXPECT_EQ(bodyFont.pixelSize(), dpi * 120 / 720);
    EXPECT_EQ(QFontInfo(bodyFont).family(), QString::fromUtf8(kSubstituteFontFace));
    // Adding 36, half of 72, rounds 9 points to the nearest pixel: at 96 dpi (864 + 36) / 72 = 12.
    EXPECT_EQ(labelFont.pixelSize(), (9 * dpi + 36) / 72); // the template's 9 points
    EXPECT_TRUE(calendarHasFocus);
    EXPECT_TRUE(membersBound);
    EXPECT_TRUE(iconSet);
    EXPECT_FALSE(diary.m_hIcon.isNull());
    EXPECT_EQ(diary.m_strDayKey, kTodayKey); // the calendar starts on today
}

// Hovers seven controls in turn and records the tip each one shows. The five tools have texts, and
// the two labels give an empty string.
TEST_F(DiaryLayoutTest, FiveToolsShowTheirTipsTheLabelsNone) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::vector<QString> tips;
    RunModal(diary, [&] {
        for (int id :
             {IDC_CALENDAR, IDC_BODY, IDC_SAVE, IDC_DELETE, IDC_CLEAR, IDC_SIZE_LABEL, IDC_COUNT_LABEL}) {
            // Off-screen, a shown tip takes the activation; give it back before each hover.
            diary.GetSafeHwnd()->activateWindow();
            // The hover is made only once the window is active again.
            PumpUntil([&] { return diary.GetSafeHwnd()->isActiveWindow(); }, 1000);
            tips.push_back(TipWatcher::Hover(diary.GetDlgItem(id)->GetSafeHwnd()));
        }
    });
    EXPECT_EQ(tips, (std::vector<QString>{QStringLiteral("書き込みまたは読み込みたい日を選択してください"),
                                          QStringLiteral("ここに日記の本文を記入します"),
                                          QStringLiteral("現在編集中の日記を保存します"),
                                          QStringLiteral("選択された日記データの削除を行います"),
                                          QStringLiteral("テキストボックスの日記をクリアします"), QString(),
                                          QString()}));
}

// One closing route: the control given focus, the route taken, and for the key route the key and
// its modifiers.
struct CloseCase {
    const char* name;
    int focusId;
    int how; // 0 key, 1 close box, 2 window menu's Close
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
void PrintTo(const CloseCase& row, std::ostream* out) {
    *out << row.name;
}

class DiaryCloseTest : public DiaryFolder, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DiaryCloseTest, EveryWayOfClosingEndsInTheAcceptStepAndSaves) {
    const CloseCase& c = GetParam();
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    // RunModal hands back the dialog's result, which must be IDOK for every route, Escape
    // included.
    const INT_PTR result = RunModal(diary, [&] {
        // The CR LF pair must reach today's day file byte for byte.
        diary.m_editBody.SetText("abc\r\nde");
        diary.GetDlgItem(c.focusId)->GetSafeHwnd()->setFocus();
        if (c.how == 0) {
            QTest::keyClick(KeyTarget(diary), c.key, c.modifiers);
        } else if (c.how == 1) {
            // A plain close event sent to the widget stands in for the title bar's close box.
            QCloseEvent close;
            QApplication::sendEvent(diary.GetSafeHwnd(), &close);
        } else {
            diary.SendMessage(Message::SysCommand(SC_CLOSE));
        }
    });
    EXPECT_EQ(result, IDOK);
    // Closing also clears the application's pointer to the main window.
    EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
    EXPECT_EQ(folder.read(std::string(kTodayKey) + ".txt"), "abc\r\nde");
    const std::string settings = folder.read("hiyomicho.ini");
    // The settings lines are matched with their CR LF endings, and the whole file is printed when
    // a check fails.
    EXPECT_NE(settings.find("Show=1\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Date=110905\r\n"), std::string::npos) << settings;
}

// Six routes: Escape on the calendar and in the text box, Enter on the calendar, Alt+F4, the close
// box, and the window menu's Close.
INSTANTIATE_TEST_SUITE_P(
    Table, DiaryCloseTest,
    ::testing::Values(CloseCase{"escape_on_calendar", IDC_CALENDAR, 0, Qt::Key_Escape, Qt::NoModifier},
                      CloseCase{"escape_in_text_box", IDC_BODY, 0, Qt::Key_Escape, Qt::NoModifier},
                      CloseCase{"enter_on_calendar", IDC_CALENDAR, 0, Qt::Key_Return, Qt::NoModifier},
                      CloseCase{"alt_f4", IDC_BODY, 0, Qt::Key_F4, Qt::AltModifier},
                      CloseCase{"close_box", IDC_CALENDAR, 1, Qt::Key_unknown, Qt::NoModifier},
                      CloseCase{"window_menu_close", IDC_CALENDAR, 2, Qt::Key_unknown, Qt::NoModifier}),
    [](const auto& info) { return std::string(info.param.name); });

// Enter in the multi-line body, or on Save, must not end the window. IsModalRunning is read after
// each key.
TEST_F(DiaryLayoutTest, EnterInTheTextBoxOrOnSaveDoesNotClose) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    bool afterTextBox = false;
    bool afterSave = false;
    RunModal(diary, [&] {
        diary.GetDlgItem(IDC_BODY)->GetSafeHwnd()->setFocus();
        QTest::keyClick(KeyTarget(diary), Qt::Key_Return);
        afterTextBox = diary.IsModalRunning();
        diary.GetDlgItem(IDC_SAVE)->GetSafeHwnd()->setFocus();
        QTest::keyClick(KeyTarget(diary), Qt::Key_Return);
        afterSave = diary.IsModalRunning();
    });
    EXPECT_TRUE(afterTextBox);
    EXPECT_TRUE(afterSave);
}

} // namespace
