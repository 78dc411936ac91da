// Keys and buttons of the diary window as an editor: Ctrl+S saves as Alt+S does, and Clear is a
// step that undo takes back.
#include "BodyEdit.h"
#include "DiaryFolder.h"
#include "ModalRun.h"
#include "MonthCalendar.h"
#include "OpenDiary.h"
#include "resource.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

// The size label as the window should show it; "ab" reads 2.
QString Size(std::size_t bytes) {
    return QStringLiteral("ファイルサイズ： %1 byte").arg(bytes);
}

struct SaveKeyCase {
    // Used as the test name and printed by PrintTo.
    const char* name;
    int focusId;                   // where the key is pressed
    Qt::KeyboardModifier modifier; // with S
    int focusAfterId;              // where the focus is afterwards
};

void PrintTo(const SaveKeyCase& c, std::ostream* out) {
    *out << c.name;
}

// The same asking folder as the behaviour tests, with no extra state.
class SaveKeyTest : public AskingDiaryFolder, public ::testing::WithParamInterface<SaveKeyCase> {};

TEST_P(SaveKeyTest, SavesTheTextAndLeavesThePanelAsSaveDoes) {
    const SaveKeyCase& c = GetParam();
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string saved;
    QString size;
    bool focusAsExpected = false;
    bool running = false;
    RunModal(diary, [&] {
        Type(diary, QStringLiteral("ab"));
        // The focus is set on the case's control before the key is pressed.
        diary.GetDlgItem(c.focusId)->GetSafeHwnd()->setFocus();
        QTest::keyClick(KeyTarget(diary), Qt::Key_S, c.modifier);
        // "(none)" stands for no file at all, so a missing save shows up as a mismatch with "ab".
        saved = std::filesystem::exists(folder.file("110905.txt")) ? folder.read("110905.txt") : "(none)";
        size = diary.m_staticSize.GetWindowText();
        QWidget* focus = diary.GetSafeHwnd()->focusWidget();
        QWidget* expected = diary.GetDlgItem(c.focusAfterId)->GetSafeHwnd();
        // A control can be built from several widgets, so focus on any child of the expected
        // control counts.
        focusAsExpected = focus == expected || expected->isAncestorOf(focus);
        // A save by key, like the button, keeps the window running.
        running = diary.IsModalRunning();
    });
    EXPECT_EQ(saved, "ab");
    EXPECT_EQ(size, Size(2));
    EXPECT_TRUE(focusAsExpected);
    EXPECT_TRUE(running);
    // No question or error, as with the button.
    EXPECT_TRUE(shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SaveKeyTest,
    ::testing::Values(SaveKeyCase{"ctrl_s_in_the_text_box", IDC_BODY, Qt::ControlModifier, IDC_BODY},
                      SaveKeyCase{"ctrl_s_on_the_calendar", IDC_CALENDAR, Qt::ControlModifier, IDC_CALENDAR},
                      SaveKeyCase{"ctrl_s_on_delete", IDC_DELETE, Qt::ControlModifier, IDC_DELETE},
                      SaveKeyCase{"alt_s_moves_to_save", IDC_BODY, Qt::AltModifier, IDC_SAVE}),
    [](const auto& info) { return std::string(info.param.name); });

// Undo as the person gives it: Ctrl+Z, or 元に戻す in the text box's own menu.
enum class UndoBy { Key, Menu };

struct ClearCase {
    const char* name;
    UndoBy undo;
};

void PrintTo(const ClearCase& c, std::ostream* out) {
    *out << c.name;
}

// Each case undoes the Clear in one of the two ways.
class ClearUndoTest : public AskingDiaryFolder, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearUndoTest, UndoRightAfterClearBringsTheTextBackAsAnEdit) {
    folder.write("110905.txt", "keep");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string afterClear, afterUndo;
    QString sizeAfterClear, sizeAfterUndo;
    bool undoOffered = false;
    RunModal(diary, [&] {
        // "keep!!" is 6 bytes, the size the panel shows from then on.
        Type(diary, QStringLiteral("!!"));
        // Clear empties the text box and refreshes nothing.
        Click(diary, IDC_CLEAR);
        afterClear = diary.m_editBody.GetText();
        sizeAfterClear = diary.m_staticSize.GetWindowText();
        BodyEdit* body = diary.m_editBody.Edit();
        if (GetParam().undo == UndoBy::Key) {
            body->setFocus();
            QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier);
        } else {
            // The menu is owned here and deleted at the end of the lambda.
            const std::unique_ptr<QMenu> menu(body->createStandardContextMenu());
            // The undo action is looked up by its object name in the text box's standard menu.
            QAction* undo = menu->findChild<QAction*>(QStringLiteral("edit-undo"));
            undoOffered = undo != nullptr && undo->isEnabled();
            // Triggered only when it exists and is enabled; the menu case then checks that it was.
            if (undoOffered) {
                undo->trigger();
            }
        }
        afterUndo = diary.m_editBody.GetText();
        sizeAfterUndo = diary.m_staticSize.GetWindowText();
        // Saving after the undo shows that the text brought back is what gets written.
        Click(diary, IDC_SAVE);
    });
    EXPECT_EQ(afterClear, "");
    EXPECT_EQ(sizeAfterClear, Size(6)); // Clear itself refreshes nothing
    // The undo brings back the text as it was just before Clear, edits included.
    EXPECT_EQ(afterUndo, "keep!!");
    EXPECT_EQ(sizeAfterUndo, Size(6)); // the undo is an edit: the panel follows it
    if (GetParam().undo == UndoBy::Menu) {
        EXPECT_TRUE(undoOffered);
    }
    // Save wrote the restored text.
    EXPECT_EQ(folder.read("110905.txt"), "keep!!");
    EXPECT_TRUE(shown.empty()); // Clear still asks nothing
}

INSTANTIATE_TEST_SUITE_P(Undo, ClearUndoTest,
                         ::testing::Values(ClearCase{"ctrl_z", UndoBy::Key}, ClearCase{"menu", UndoBy::Menu}),
                         [](const auto& info) { return std::string(info.param.name); });

class ClearTest : public AskingDiaryFolder {};

TEST_F(ClearTest, UndoAfterClearOfAFreshlyLoadedTextGivesTheLoadedTextAndNoMore) {
    folder.write("110905.txt", "abc");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string afterFirstUndo, afterSecondUndo;
    QString size;
    RunModal(diary, [&] {
        // Clear straight after the load, with nothing typed.
        Click(diary, IDC_CLEAR);
        diary.m_editBody.Edit()->setFocus();
        // The first undo takes back the Clear.
        QTest::keyClick(diary.m_editBody.Edit(), Qt::Key_Z, Qt::ControlModifier);
        afterFirstUndo = diary.m_editBody.GetText();
        // The load is no step: a second undo leaves the text as loaded.
        QTest::keyClick(diary.m_editBody.Edit(), Qt::Key_Z, Qt::ControlModifier);
        afterSecondUndo = diary.m_editBody.GetText();
        size = diary.m_staticSize.GetWindowText();
    });
    EXPECT_EQ(afterFirstUndo, "abc");
    EXPECT_EQ(afterSecondUndo, "abc");
    // "abc" is 3 bytes, the same figure the panel had after the load.
    EXPECT_EQ(size, Size(3));
}

} // namespace
