// The version-information box, opened from the diary window's menu: what it shows, how it closes,
// where it stands, and that the diary window waits meanwhile.
#include "CAboutDlg.h"
#include "CDiaryDlg.h"
#include "DiaryFolder.h"
#include "ModalRun.h"
#include "resource.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <optional>

namespace {

// The box's window while it is on the screen, or null.
QWidget* OpenAboutBox() {
    // Returns the first visible top-level window with that title. A box that is hidden but not yet
    // destroyed does not count as open.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == QStringLiteral("バージョン情報")) {
            return w;
        }
    }
    return nullptr;
}

QWidget* KeyTargetOf(QWidget* window) {
    // Keys go to the focused child so that the focused button's Return handling and the dialog's
    // Escape handling are reached as they would be in real use.
    return window->focusWidget() != nullptr ? window->focusWidget() : window;
}

// The defaults are chosen so that a box that never appeared fails the expectations: enabled
// during, not enabled after, not closed.
struct Seen {
    QRect diaryOuter;
    QRect boxOuter;
    bool diaryEnabledDuring = true;
    bool diaryEnabledAfter = false;
    bool diaryRunningAfterKey = false;
    QStringList texts;
    bool iconShown = false;
    QString focusedButton;
    bool closed = false;
};

class AboutBoxTest : public DiaryFolder {
protected:
    // Opens the box through the diary window's menu command, looks at it, then runs `close` on it.
    // A box that `close` leaves open is closed by its close box, so that no test hangs.
    Seen OpenFromDiary(const std::function<void(CDiaryDlg&)>& placeDiary, UINT command,
                       const std::function<void(QWidget*)>& close) {
        CDiaryDlg diary;
        AfxGetApp()->m_pMainWnd = &diary;
        Seen seen;
        // Set only when the fallback timer had to close the box, which makes the case count as not
        // closed.
        bool forced = false;
        RunModal(diary, [&] {
            placeDiary(diary);
            Pump(20);
            // A timer, not a posted call: the box is shown by a call posted meanwhile.
            QTimer::singleShot(1, Qt::PreciseTimer, [&] {
                // If the box has not appeared within 3 s, nothing is recorded. boxOuter then stays
                // invalid, and seen.closed ends up false.
                if (!PumpUntil([] { return OpenAboutBox() != nullptr; }, 3000)) {
                    return;
                }
                QWidget* box = OpenAboutBox();
                seen.diaryOuter = diary.GetWindowRect();
                seen.boxOuter = box->frameGeometry();
                seen.diaryEnabledDuring = diary.GetSafeHwnd()->isEnabled();
                for (const QLabel* label : box->findChildren<QLabel*>()) {
                    if (!label->text().isEmpty()) {
                        seen.texts << label->text();
                    }
                    seen.iconShown = seen.iconShown || !label->pixmap().isNull();
                }
                if (auto* button = qobject_cast<QPushButton*>(box->focusWidget())) {
                    seen.focusedButton = button->text();
                }
                // Keys aimed at the diary window go nowhere while the box is open.
                QTest::keyClick(KeyTarget(diary), Qt::Key_Escape);
                seen.diaryRunningAfterKey = diary.IsModalRunning();
                close(box);
                // The run ends once this returns to it; a box still open then is closed by force.
                QTimer::singleShot(2000, [&forced] {
                    if (QWidget* still = OpenAboutBox()) {
                        forced = true;
                        QCloseEvent event;
                        QApplication::sendEvent(still, &event);
                    }
                });
            });
            // This returns only when the box's own run has ended. At that point the box must be
            // gone without the forced close, and it must have been seen at all.
            diary.SendMessage(Message::SysCommand(command));
            seen.closed = !forced && seen.boxOuter.isValid() && OpenAboutBox() == nullptr;
            seen.diaryEnabledAfter = diary.GetSafeHwnd()->isEnabled();
        });
        return seen;
    }
};

// Leaves the diary window where RunModal showed it.
void KeepPlace(CDiaryDlg&) {}

struct CloseCase {
    const char* name;
    std::function<void(QWidget*)> close;
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class AboutBoxCloseTest : public AboutBoxTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(AboutBoxCloseTest, ShowsNameVersionAndIconAndClosesBackToTheDiary) {
    const Seen seen = OpenFromDiary(KeepPlace, IDM_ABOUTBOX, GetParam().close);
    EXPECT_EQ(seen.texts, QStringList{QStringLiteral("ひよみ帳 Version 1.0.1")});
    EXPECT_TRUE(seen.iconShown);
    EXPECT_EQ(seen.focusedButton, QStringLiteral("OK"));
    EXPECT_TRUE(seen.diaryRunningAfterKey);
    EXPECT_TRUE(seen.closed);
}

// The case names become the test-name suffixes, for example
// Table/AboutBoxCloseTest.ShowsNameVersionAndIconAndClosesBackToTheDiary/escape.
INSTANTIATE_TEST_SUITE_P(
    Table, AboutBoxCloseTest,
    ::testing::Values(
        CloseCase{"enter", [](QWidget* box) { QTest::keyClick(KeyTargetOf(box), Qt::Key_Return); }},
        CloseCase{"escape", [](QWidget* box) { QTest::keyClick(KeyTargetOf(box), Qt::Key_Escape); }},
        CloseCase{"ok_button", [](QWidget* box) { box->findChild<QPushButton*>()->click(); }},
        CloseCase{"close_box",
                  [](QWidget* box) {
                      QCloseEvent event;
                      QApplication::sendEvent(box, &event);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutBoxTest, TheCommandsLowBitsDoNotMatterAndTheDiaryIsDisabledWhileItIsOpen) {
    // Sets the two lowest bits of the command word. The box must still open, so the command is
    // recognised with those bits set.
    const Seen seen = OpenFromDiary(KeepPlace, IDM_ABOUTBOX | 0x0003,
                                    [](QWidget* box) { QTest::keyClick(KeyTargetOf(box), Qt::Key_Return); });
    EXPECT_TRUE(seen.closed);
    EXPECT_FALSE(seen.diaryEnabledDuring);
    EXPECT_TRUE(seen.diaryRunningAfterKey);
    EXPECT_TRUE(seen.diaryEnabledAfter);
}

TEST_F(AboutBoxTest, CentredOverTheDiaryWindow) {
    const Seen seen = OpenFromDiary([](CDiaryDlg& diary) { diary.MoveWindow(100, 120, 640, 480, true); },
                                    IDM_ABOUTBOX, [](QWidget* box) { box->close(); });
    ASSERT_TRUE(seen.closed);
    // A tolerance of 1 allows for halving an odd width difference. For example, a 640-wide diary
    // and a 301-wide box leave 339 px of difference, so the box sits 169.5 px in and has to round
    // one way.
    EXPECT_LE((seen.boxOuter.center() - seen.diaryOuter.center()).manhattanLength(), 1)
        << seen.boxOuter.x() << "," << seen.boxOuter.y();
}

TEST_F(AboutBoxTest, PulledInsideTheWorkAreaWhereCentringWouldPutItOutside) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const Seen seen = OpenFromDiary(
        [&](CDiaryDlg& diary) { diary.MoveWindow(work.right() - 100, work.bottom() - 50, 640, 480, true); },
        IDM_ABOUTBOX, [](QWidget* box) { box->close(); });
    ASSERT_TRUE(seen.closed);
    EXPECT_EQ(seen.boxOuter.right(), work.right());
    EXPECT_EQ(seen.boxOuter.bottom(), work.bottom());
}

TEST_F(AboutBoxTest, CentredOnTheWorkAreaWhileTheDiaryIsMinimised) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const Seen seen = OpenFromDiary(
        [](CDiaryDlg& diary) {
            diary.MoveWindow(0, 0, 640, 480, true);
            // While the diary is minimised there is no visible rectangle to centre on, and the
            // test expects the box centred on the work area instead.
            diary.ShowWindow(SW_SHOWMINIMIZED);
        },
        IDM_ABOUTBOX, [](QWidget* box) { box->close(); });
    ASSERT_TRUE(seen.closed);
    EXPECT_LE((seen.boxOuter.center() - work.center()).manhattanLength(), 1);
}

TEST_F(AboutBoxTest, OtherCommandsGetTheDefaultHandlingAndNoBox) {
    CDiaryDlg diary;
    AfxGetApp()->m_pMainWnd = &diary;
    bool maximised = false;
    bool boxSeen = false;
    RunModal(diary, [&] {
        // The timer fires either during Pump or inside any modal loop the command started. A box
        // opened by SC_MAXIMIZE would therefore be seen either way.
        QTimer::singleShot(1, Qt::PreciseTimer, [&] { boxSeen = OpenAboutBox() != nullptr; });
        diary.SendMessage(Message::SysCommand(SC_MAXIMIZE));
        Pump(20);
        maximised = diary.IsZoomed();
    });
    EXPECT_TRUE(maximised);
    EXPECT_FALSE(boxSeen);
}

TEST_F(AboutBoxTest, RunsOnItsOwnAsAnIdOkOrIdCancelModal) {
    // Each pass builds a fresh box: Return should end the run with IDOK, and Escape with IDCANCEL.
    for (const auto& [key, expected] :
         {std::pair{Qt::Key_Return, IDOK}, std::pair{Qt::Key_Escape, IDCANCEL}}) {
        CAboutDlg box;
        const INT_PTR result = RunModal(box, [&] {
            // The test waits for the box to be visible first, so the key reaches a box that is on
            // the screen and inside its run.
            PumpUntil([&] { return box.IsWindowVisible(); }, 2000);
            QTest::keyClick(KeyTarget(box), key);
        });
        EXPECT_EQ(result, expected);
    }
}

} // namespace
