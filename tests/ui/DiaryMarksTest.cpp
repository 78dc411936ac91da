// Days with a day file are bold in the diary's calendar: at start, at every change of the month
// shown, after Save, after Delete, and as soon as another program makes or removes a day file.
#include "DiaryFolder.h"
#include "ModalRun.h"
#include "MonthCalendar.h"
#include "OpenDiary.h"
#include "resource.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTextCharFormat>

#include <sys/stat.h>

namespace {

class DiaryMarksTest : public DiaryFolder {
protected:
    void SetUp() override {
        DiaryFolder::SetUp();
        SetMessageBoxHook([this](const QString&, const QString&, UINT) { return answer; });
    }
    static bool Bold(OpenDiary& diary, QDate day) { return diary.m_calendar.Calendar()->isBold(day); }
    static void ShowPage(OpenDiary& diary, int year, int month) {
        diary.m_calendar.Calendar()->calendarWidget()->setCurrentPage(year, month);
    }
    int answer = IDYES;
};

TEST_F(DiaryMarksTest, AtStartTheWrittenDaysOfTheShownPageAreBoldAndNoOthers) {
    folder.write("110903.txt", "x");
    folder.write("110920.txt", "");  // what a close on an empty day leaves: nothing written
    folder.write("110830.txt", "x"); // shown before the 1st
    folder.write("notes.txt", "x");
    folder.write("110904.TXT", "x");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::vector<bool> bold;
    RunModal(diary, [&] {
        for (const QDate day : {QDate(2011, 9, 3), QDate(2011, 9, 20), QDate(2011, 8, 30), QDate(2011, 9, 4),
                                QDate(2011, 9, 6)})
            bold.push_back(Bold(diary, day));
    });
    EXPECT_EQ(bold, (std::vector<bool>{true, false, true, false, false}));
}

// A key names its day in the year nearest today (2011 here), as export and search place it: 1999
// and not 2099, next January's 2012 and not 1912.
TEST_F(DiaryMarksTest, AnotherPageIsMarkedWhenShownOnlyInTheYearNearestTodayOfItsKey) {
    folder.write("991231.txt", "x");
    folder.write("120105.txt", "written ahead");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::vector<bool> bold;
    RunModal(diary, [&] {
        ShowPage(diary, 1999, 12);
        bold.push_back(Bold(diary, QDate(1999, 12, 31)));
        bold.push_back(Bold(diary, QDate(1999, 12, 30)));
        ShowPage(diary, 2099, 12);
        bold.push_back(Bold(diary, QDate(2099, 12, 31)));
        ShowPage(diary, 2000, 12);
        bold.push_back(Bold(diary, QDate(2000, 12, 31)));
        ShowPage(diary, 2012, 1);
        bold.push_back(Bold(diary, QDate(2012, 1, 5)));
        ShowPage(diary, 1912, 1);
        bold.push_back(Bold(diary, QDate(1912, 1, 5)));
    });
    EXPECT_EQ(bold, (std::vector<bool>{true, false, false, false, true, false}));
}

TEST_F(DiaryMarksTest, SaveAndDeleteMarkAndUnmarkTheDayAndShowOtherProgramsChanges) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::vector<bool> bold;
    RunModal(diary, [&] {
        const QDate day(2011, 9, 10);
        ASSERT_TRUE(diary.PickDay(day));
        bold.push_back(Bold(diary, day));
        Type(diary, QStringLiteral("x"));
        folder.write("110912.txt", "by another program");
        bold.push_back(Bold(diary, QDate(2011, 9, 12))); // not yet
        Click(diary, IDC_SAVE);
        bold.push_back(Bold(diary, day));
        bold.push_back(Bold(diary, QDate(2011, 9, 12)));
        ::unlink(folder.file("110912.txt").c_str());
        Click(diary, IDC_DELETE);
        bold.push_back(Bold(diary, day));
        bold.push_back(Bold(diary, QDate(2011, 9, 12)));
        // Removed by another program: a Delete that finds nothing shows it too.
        folder.write("110910.txt", "x");
        ShowPage(diary, 2011, 10);
        ShowPage(diary, 2011, 9);
        bold.push_back(Bold(diary, day));
        ::unlink(folder.file("110910.txt").c_str());
        Click(diary, IDC_DELETE);
        bold.push_back(Bold(diary, day));
    });
    EXPECT_EQ(bold, (std::vector<bool>{false, false, true, true, false, false, true, false}));
}

TEST_F(DiaryMarksTest, ADaySavedEmptyIsNotBoldYetItsFileIsCounted) {
    folder.write("110910.txt", "x");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::vector<bool> bold;
    QString count;
    RunModal(diary, [&] {
        const QDate day(2011, 9, 10);
        ASSERT_TRUE(diary.PickDay(day));
        bold.push_back(Bold(diary, day));
        Click(diary, IDC_CLEAR);
        Click(diary, IDC_SAVE);
        bold.push_back(Bold(diary, day));
        ASSERT_TRUE(diary.PickDay(QDate(2011, 9, 11))); // refreshes the panel; closing saves it empty
        count = diary.m_staticCount.GetWindowText();
        bold.push_back(Bold(diary, day));
    });
    EXPECT_EQ(bold, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(folder.read("110910.txt"), "");
    EXPECT_EQ(count, QStringLiteral("日記数： 1 file"));
}

TEST_F(DiaryMarksTest, TodayKeepsItsOwnLookWithOrWithoutAFileAndSaturdaysTheirColour) {
    folder.write("110910.txt", "x"); // a Saturday
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QTextCharFormat today, saturday;
    RunModal(diary, [&] {
        QCalendarWidget* calendar = diary.m_calendar.Calendar()->calendarWidget();
        today = calendar->dateTextFormat(Today());
        saturday = calendar->dateTextFormat(QDate(2011, 9, 10));
    });
    EXPECT_EQ(today.fontWeight(), QFont::Bold);
    EXPECT_TRUE(today.background().color().isValid());
    EXPECT_EQ(saturday.fontWeight(), QFont::Bold);
    EXPECT_FALSE(saturday.hasProperty(QTextFormat::ForegroundBrush)); // the weekday's colour shows through
}

} // namespace

// The marks follow the folder; the count label keeps its text until a described refresh (a pick).
TEST_F(DiaryMarksTest, DayFilesThatOtherProgramsMakeOrRemoveAreMarkedWithoutAPickAndCountedAtTheNext) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    bool marked = false;
    bool unmarked = false;
    QString countBeforePick;
    QString countAfterPick;
    RunModal(diary, [&] {
        const QDate day(2011, 9, 12);
        folder.write(".sync.tmp", "from the other machine");
        ::rename(folder.file(".sync.tmp").c_str(), folder.file("110912.txt").c_str());
        folder.write("notes.txt", "counted, never marked");
        marked = PumpUntil([&] { return Bold(diary, day); });
        countBeforePick = diary.m_staticCount.GetWindowText();
        ASSERT_TRUE(diary.PickDay(QDate(2011, 9, 13)));
        countAfterPick = diary.m_staticCount.GetWindowText();
        ::unlink(folder.file("110912.txt").c_str());
        unmarked = PumpUntil([&] { return !Bold(diary, day); });
    });
    EXPECT_TRUE(marked);
    EXPECT_EQ(countBeforePick, QStringLiteral("日記数： 0 file"));
    EXPECT_EQ(countAfterPick, QStringLiteral("日記数： 2 file"));
    EXPECT_TRUE(unmarked);
}
