// この日の記録 and 一年の記録 over the diary window: what they list, following the calendar and the
// folder, and picking a day through the diary's own pick (with its question about edits).
#include "DiaryFolder.h"
#include "ModalRun.h"
#include "MonthCalendar.h"
#include "OpenDiary.h"
#include "SameDayWindow.h"
#include "TextCodec.h"
#include "YearWindow.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Turns the test's UTF-16 text into the bytes the diary reads and writes through
// TextCodec::Encode, so day files and the loaded body can be compared as bytes.
std::string Sjis(const std::u16string& text) {
    return TextCodec::Encode(text);
}

// Returns the first visible top-level widget of the given type, or nullptr. The look-back windows
// are opened by the diary, so this is how the tests reach them.
template <class Window> Window* OpenWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<Window*>(w); window != nullptr && window->isVisible())
            return window;
    return nullptr;
}

// Reads each row's accessible text, which holds the heading alone, while the row's shown text also
// carries the entry's first lines.
QStringList Headings(const SameDayWindow& window) {
    QStringList headings;
    for (int row = 0; row < window.entryList()->count(); ++row)
        headings << window.entryList()->item(row)->data(Qt::AccessibleTextRole).toString();
    return headings;
}

// Three 5 Septembers have text and 2009's file is empty. 6 September, the new year's days and a
// 900-byte 2 January cover the following, year and size checks.
class LookBackWindowsTest : public AskingDiaryFolder {
protected:
    void SetUp() override {
        AskingDiaryFolder::SetUp();
        folder.write("110905.txt", Sjis(u"今日"));
        folder.write("100905.txt", Sjis(u"一年前の朝\r\n二行目\r\n三行目\r\n四行目"));
        folder.write("990905.txt", Sjis(u"前の世紀"));
        folder.write("090905.txt", "");            // nothing written
        folder.write("100906.txt", Sjis(u"翌日")); // another day
        folder.write("101231.txt", Sjis(u"大晦日"));
        folder.write("110101.txt", Sjis(u"元日"));
        folder.write("110102.txt", std::string(900, 'a'));
    }
};

// The window is opened through its Ctrl+Shift+D shortcut on the diary, not by calling a method.
TEST_F(LookBackWindowsTest, SameDayListsEveryYearNewestFirstAndFollowsTheCalendar) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QStringList first, followed, afterProgramSelection;
    QString firstRow, wholeText, title;
    RunModal(diary, [&] {
        QTest::keyClick(KeyTarget(diary), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        SameDayWindow* window = OpenWindow<SameDayWindow>();
        ASSERT_NE(window, nullptr);
        first = Headings(*window);
        title = window->titleText();
        window->entryList()->setCurrentRow(1);
        firstRow = window->entryList()->item(1)->text();
        wholeText = window->wholeText()->toPlainText();
        // A pick in the diary, and a selection the program sets: the list follows both.
        diary.PickDay(QDate(2011, 9, 6));
        followed = Headings(*window);
        diary.m_calendar.Calendar()->calendarWidget()->setSelectedDate(QDate(2011, 12, 31));
        afterProgramSelection = Headings(*window);
        // Another program writes that day of another year: the list follows the folder.
        folder.write("001231.txt", Sjis(u"二千年"));
        EXPECT_TRUE(PumpUntil([&] { return Headings(*window).size() == 2; }));
    });
    // The list runs newest first, and key 99 is placed in 1999. The empty 2009 file is left out,
    // so the title counts 3 years.
    EXPECT_EQ(first, (QStringList{QStringLiteral("2011年9月5日(月)・今年"),
                                  QStringLiteral("2010年9月5日(日)・1年前"),
                                  QStringLiteral("1999年9月5日(日)・12年前")}));
    EXPECT_EQ(title, QStringLiteral("9月5日の記録: 3 年分"));
    // A row shows the heading and the first three lines followed by an ellipsis; the whole-text
    // pane holds all four lines.
    EXPECT_EQ(firstRow, QStringLiteral("2010年9月5日(日)・1年前\n一年前の朝\n二行目\n三行目 …"));
    EXPECT_EQ(wholeText, QStringLiteral("一年前の朝\n二行目\n三行目\n四行目"));
    // After 6 September is picked, only 100906 matches that day.
    EXPECT_EQ(followed, QStringList{QStringLiteral("2010年9月6日(月)・1年前")});
    EXPECT_EQ(afterProgramSelection, QStringList{QStringLiteral("2010年12月31日(金)・1年前")});
}

// With the save question answered No, the edit is dropped, the pick of row 2 (1999) goes through
// and the window stays open.
TEST_F(LookBackWindowsTest, SameDayEnterPicksThroughTheDiarysQuestion) {
    answer = IDNO;
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string key, text;
    bool stillOpen = false;
    RunModal(diary, [&] {
        Type(diary, QStringLiteral("追記"));
        diary.OpenSameDay();
        SameDayWindow* window = OpenWindow<SameDayWindow>();
        ASSERT_NE(window, nullptr);
        window->entryList()->setCurrentRow(2);
        QTest::keyClick(window->entryList(), Qt::Key_Return);
        key = diary.m_strDayKey;
        text = diary.m_editBody.GetText();
        stillOpen = window->isVisible();
    });
    EXPECT_EQ(shown, std::vector<ShownBox>{SaveQuestion("110905")});
    EXPECT_EQ(key, "990905");
    EXPECT_EQ(text, Sjis(u"前の世紀"));
    EXPECT_EQ(folder.read("110905.txt"), Sjis(u"今日")); // いいえ: the edit was not saved
    EXPECT_TRUE(stillOpen);
}

// With the question answered Cancel, PickCurrent reports false, and the diary and the list stay as
// they were.
TEST_F(LookBackWindowsTest, SameDayCancelledPickLeavesTheDiaryOnItsDay) {
    answer = IDCANCEL;
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string key;
    QStringList headings;
    RunModal(diary, [&] {
        Type(diary, QStringLiteral("追記"));
        diary.OpenSameDay();
        SameDayWindow* window = OpenWindow<SameDayWindow>();
        ASSERT_NE(window, nullptr);
        window->entryList()->setCurrentRow(1);
        EXPECT_FALSE(window->PickCurrent());
        key = diary.m_strDayKey;
        headings = Headings(*window);
    });
    EXPECT_EQ(key, "110905");
    EXPECT_EQ(headings.size(), 3);
}

// The year window is opened with Ctrl+Shift+Y and shows the year of today's key.
TEST_F(LookBackWindowsTest, YearShadesNamesFiguresAndPicks) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QString figures, name, emptyName, afterWrite;
    std::string key;
    RunModal(diary, [&] {
        QTest::keyClick(KeyTarget(diary), Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
        YearWindow* window = OpenWindow<YearWindow>();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->year(), 2011);
        figures = window->figuresText();
        name = window->dayCell(1, 2)->accessibleName();
        emptyName = window->dayCell(1, 3)->accessibleName();
        // 2011 has no 29 February, so there is no cell for it.
        EXPECT_EQ(window->dayCell(2, 29), nullptr);
        // Another program writes a day: the window follows the folder.
        folder.write("110103.txt", "abc");
        // Writing 3 bytes for 3 January adds a day and 3 bytes (908 becomes 911) and lengthens the
        // longest run to 4.
        EXPECT_TRUE(PumpUntil([&] { return window->record().SizeOf(1, 3) == 3; }));
        afterWrite = window->figuresText();
        // A click on 1 January picks it in the diary, which moves to key 110101.
        QTest::mouseClick(window->dayCell(1, 1), Qt::LeftButton);
        key = diary.m_strDayKey;
    });
    EXPECT_EQ(figures, QStringLiteral("書いた日: 3日　書いた量: 908 バイト　最長の連続: 3日　今の連続: 1日"));
    EXPECT_EQ(name, QStringLiteral("2011年1月2日 900 バイト"));
    EXPECT_EQ(emptyName, QStringLiteral("2011年1月3日 記録なし"));
    EXPECT_EQ(afterWrite,
              QStringLiteral("書いた日: 4日　書いた量: 911 バイト　最長の連続: 4日　今の連続: 1日"));
    EXPECT_EQ(key, "110101");
}

} // namespace
