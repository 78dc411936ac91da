/*
 * Tests a month calendar that wraps a QCalendarWidget and emits picked only when the user chooses
 * a day. Choosing can be done by a click, by a keyboard move or through the today link. The
 * fixture fixes today's date through Clock and places the calendar inside a KeyRecorder, so the
 * tests can check which keys go on to the parent. Month scrolling, setSelectedDate, refreshToday
 * and selections changed inside a picked handler must raise no pick. Other tests check Japanese
 * week layout, fitting the template rectangle, the focus frame and the names a screen reader reads
 * for each cell.
 */
#include "MonthCalendar.h"
#include "Clock.h"
#include "KeyRecorder.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCalendarWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixing today makes the today mark, the link text and every grid position the same on each run.
const QDate kToday(2011, 9, 5); // a Monday; 1 September 2011 is a Thursday

class MonthCalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setTodayForTests(kToday);
        parent = std::make_unique<KeyRecorder>();
        parent->setFont(QFont(QStringLiteral("IPAPGothic"), 9));
        calendar = new MonthCalendar(parent.get());
        // The template's 93 x 123 dialog units with a 9-point Japanese font at 96 dpi.
        calendar->setGeometry(0, 0, 186, 246);
        parent->resize(200, 260);
        parent->show();
        // The spy is created last, so the construction and the initial setup above raise no
        // counted picks.
        spy = std::make_unique<QSignalSpy>(calendar, &MonthCalendar::picked);
    }
    void TearDown() override {
        spy.reset();
        parent.reset();
        // The fixed date is cleared so later tests see the real clock again.
        Clock::setTodayForTests(std::nullopt);
    }

    // The day grid is the first item view found inside the wrapped calendar widget.
    QAbstractItemView* grid() const { return calendar->calendarWidget()->findChild<QAbstractItemView*>(); }

    // The grid cell of a date while the calendar shows the month of `shown`: row 0 holds the day
    // names; a month that begins on the first column is preceded by a whole week of the month before.
    QModelIndex cellOf(QDate date, QDate shown) const {
        const QDate first(shown.year(), shown.month(), 1);
        int offset = first.dayOfWeek() % 7; // Sunday is the first column
        if (offset == 0)
            offset = 7;
        // With September 2011 shown, the first is a Thursday, so the offset is 4. For the 20th,
        // the position is 4 + 19 = 23, which gives row 1 + 3 = 4 and column 2. For 28 August,
        // daysTo is -4, so the position is 0: row 1, column 0.
        const auto position = static_cast<int>(offset + first.daysTo(date));
        const QModelIndex index = grid()->model()->index(1 + position / 7, position % 7);
        // Checking the cell's day number catches a wrong offset before a test clicks or names the
        // wrong cell.
        EXPECT_EQ(index.data().toString(), QString::number(date.day()));
        return index;
    }

    void clickDay(QDate date, QDate shown) const {
        const QRect cell = grid()->visualRect(cellOf(date, shown));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Gives the date carried by the i-th recorded picked signal.
    QDate pickedAt(int i) const { return (*spy)[i][0].toDate(); }

    std::unique_ptr<KeyRecorder> parent;
    MonthCalendar* calendar = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(MonthCalendarTest, StartsOnTodayWithJapaneseWeeksAndTheTodayLink) {
    EXPECT_EQ(calendar->selectedDate(), kToday);
    QCalendarWidget* widget = calendar->calendarWidget();
    EXPECT_EQ(widget->monthShown(), 9);
    EXPECT_EQ(widget->firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(widget->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    EXPECT_FALSE(widget->isDateEditEnabled());
    EXPECT_EQ(grid()->model()->index(0, 0).data().toString(), QStringLiteral("日"));
    EXPECT_EQ(static_cast<QLabel*>(calendar->todayLink())->text(), QStringLiteral("今日: 2011/09/05"));
    EXPECT_EQ(widget->dateTextFormat(kToday).fontWeight(), QFont::Bold);
    EXPECT_EQ(spy->count(), 0);
}

TEST_F(MonthCalendarTest, FitsTheTemplateRectangle) {
    const QSize needed = calendar->minimumSizeHint();
    EXPECT_LE(needed.width(), 186);
    EXPECT_LE(needed.height(), 246);
    const QRect link = calendar->todayLink()->geometry();
    EXPECT_LE(link.bottom(), 245);
    EXPECT_GE(link.top(), calendar->calendarWidget()->geometry().bottom());
}

// Clicking a day raises one pick carrying that day and also selects it.
TEST_F(MonthCalendarTest, ClickOnADayIsOnePick) {
    clickDay(QDate(2011, 9, 20), kToday);
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(pickedAt(0), QDate(2011, 9, 20));
    EXPECT_EQ(calendar->selectedDate(), QDate(2011, 9, 20));
}

// Clicking the day that is already selected still raises a pick, even though the selection does
// not change.
TEST_F(MonthCalendarTest, ClickOnTheSelectedDayIsAPickToo) {
    clickDay(kToday, kToday);
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(pickedAt(0), kToday);
}

// A greyed day of the previous month is pickable, and picking it moves the shown month to August.
TEST_F(MonthCalendarTest, ClickOnAGreyedDayOfTheMonthBeforeIsAPick) {
    clickDay(QDate(2011, 8, 28), kToday);
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(pickedAt(0), QDate(2011, 8, 28));
    EXPECT_EQ(calendar->selectedDate(), QDate(2011, 8, 28));
    EXPECT_EQ(calendar->calendarWidget()->monthShown(), 8);
}

// Starting from a day in another year checks that the link brings back both today's year and its
// month.
TEST_F(MonthCalendarTest, TodayLinkPicksTodayAndShowsItsMonth) {
    calendar->setSelectedDate(QDate(2012, 2, 29));
    QTest::mouseClick(calendar->todayLink(), Qt::LeftButton, {}, calendar->todayLink()->rect().center());
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(pickedAt(0), kToday);
    EXPECT_EQ(calendar->selectedDate(), kToday);
    EXPECT_EQ(calendar->calendarWidget()->yearShown(), 2011);
    EXPECT_EQ(calendar->calendarWidget()->monthShown(), 9);
}

// Right, Down and PageDown move the selection from the 5th to the 6th, then to the 13th, then one
// month on to 13 October. Each move is a separate pick.
TEST_F(MonthCalendarTest, EachKeyboardMoveIsOnePick) {
    QTest::keyClick(grid(), Qt::Key_Right);
    QTest::keyClick(grid(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_PageDown);
    ASSERT_EQ(spy->count(), 3);
    EXPECT_EQ(pickedAt(0), QDate(2011, 9, 6));
    EXPECT_EQ(pickedAt(1), QDate(2011, 9, 13));
    EXPECT_EQ(pickedAt(2), QDate(2011, 10, 13));
    EXPECT_EQ(calendar->selectedDate(), QDate(2011, 10, 13));
}

// The handler moves the selection back to today from inside the pick. That programmatic change
// must not raise a second pick.
TEST_F(MonthCalendarTest, SelectionSetByAPickHandlerRaisesNoSecondPick) {
    QObject::connect(calendar, &MonthCalendar::picked, calendar,
                     [this](QDate) { calendar->setSelectedDate(kToday); });
    QTest::keyClick(grid(), Qt::Key_Left);
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(pickedAt(0), QDate(2011, 9, 4));
    EXPECT_EQ(calendar->selectedDate(), kToday);
}

TEST_F(MonthCalendarTest, ScrollingMonthsAndProgramSelectionsAreNoPicks) {
    QTest::mouseClick(
        calendar->calendarWidget()->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")),
        Qt::LeftButton);
    EXPECT_EQ(calendar->calendarWidget()->monthShown(), 10);
    QTest::mouseClick(
        calendar->calendarWidget()->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")),
        Qt::LeftButton);
    QTest::mouseClick(
        calendar->calendarWidget()->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")),
        Qt::LeftButton);
    // The month goes 9 → 10 → 9 → 8 after one next and two previous clicks, and none of those
    // clicks is a pick.
    EXPECT_EQ(calendar->calendarWidget()->monthShown(), 8);

    const QPointF centre = grid()->viewport()->rect().center();
    // One notch toward the user (angle delta −120) moves the shown month forward by one, from 8 to
    // 9.
    QWheelEvent wheel(centre, grid()->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid()->viewport(), &wheel);
    EXPECT_EQ(calendar->calendarWidget()->monthShown(), 9);

    // Selecting a date by program also scrolls the grid to its month, still without raising a
    // pick.
    calendar->setSelectedDate(QDate(2011, 12, 24));
    EXPECT_EQ(calendar->selectedDate(), QDate(2011, 12, 24));
    EXPECT_EQ(calendar->calendarWidget()->monthShown(), 12);
    EXPECT_EQ(spy->count(), 0);
}

// Focus given to the calendar itself must land on the day grid.
TEST_F(MonthCalendarTest, FocusGivenToTheControlGoesToTheDayGrid) {
    calendar->setFocus();
    EXPECT_EQ(parent->focusWidget(), grid());
}

// The smallest rectangle that holds every pixel in which the two pictures differ.
QRect Difference(const QImage& a, const QImage& b) {
    // Starts from an empty rectangle and joins a 1 × 1 rectangle for each differing pixel. Only
    // the area both images share is compared.
    QRect bounds;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST_F(MonthCalendarTest, TheSelectedDayIsDrawnFocusedWhileTheGridHasTheFocus) {
    // The line edit sits just below the calendar, so focus can be moved off the grid and back.
    auto* other = new QLineEdit(parent.get());
    other->setGeometry(0, 248, 100, 12);
    other->show();
    // The window must be active for the focus frame to be drawn at all.
    parent->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(parent.get()));
    const auto picture = [this] { return grid()->viewport()->grab().toImage(); };

    // The second pass runs after the Right key at the end of the first pass, so it checks that the
    // frame moved to the next day.
    for (const QDate day : {kToday, kToday.addDays(1)}) {
        SCOPED_TRACE(day.toString().toStdString());
        other->setFocus();
        const QImage unfocused = picture();
        calendar->setFocus();
        ASSERT_TRUE(grid()->hasFocus());
        const QImage focused = picture();
        const QRect cell = grid()->visualRect(cellOf(day, kToday));
        const QRect changed = Difference(unfocused, focused);
        EXPECT_FALSE(changed.isEmpty());
        EXPECT_TRUE(cell.contains(changed)) << "the frame lies in the selected day only";
        QTest::keyClick(grid(), Qt::Key_Right); // the frame follows the keyboard
    }
}

// Return, keypad Enter and Escape all reach the parent in that order, and they neither pick nor
// change the selection.
TEST_F(MonthCalendarTest, EnterReturnAndEscapeGoOnToTheParent) {
    calendar->setFocus();
    QTest::keyClick(grid(), Qt::Key_Return);
    QTest::keyClick(grid(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(grid(), Qt::Key_Escape);
    EXPECT_EQ(parent->keys, (std::vector<int>{Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}));
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(calendar->selectedDate(), kToday);
}

// refreshToday reads the clock again, moves the bold mark and the link to the new day, and leaves
// the selection and the pick count alone.
TEST_F(MonthCalendarTest, TodayMarkAndLinkFollowTheDate) {
    const QDate tomorrow = kToday.addDays(1);
    Clock::setTodayForTests(tomorrow);
    calendar->refreshToday();
    EXPECT_EQ(static_cast<QLabel*>(calendar->todayLink())->text(), QStringLiteral("今日: 2011/09/06"));
    EXPECT_EQ(calendar->calendarWidget()->dateTextFormat(tomorrow).fontWeight(), QFont::Bold);
    EXPECT_NE(calendar->calendarWidget()->dateTextFormat(kToday).fontWeight(), QFont::Bold);
    EXPECT_EQ(calendar->selectedDate(), kToday);
    EXPECT_EQ(spy->count(), 0);
}

// A screen reader reads a day by its full date, not its number: the grid's children are numbered
// as Qt's table numbers them in its focus events (a hidden header row and column first).
TEST_F(MonthCalendarTest, ADayIsReadByItsFullDateTodayAndWhetherSomethingIsWritten) {
    const QDate written(2011, 9, 10);
    // The provider gets the first and last dates shown and returns the ones to mark. Here it
    // returns the written date only when it falls in that range.
    calendar->setBoldDayProvider([&](QDate first, QDate last) {
        return first <= written && written <= last ? QList<QDate>{written} : QList<QDate>{};
    });
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    const auto nameAt = [&](QDate date, QDate shown) {
        const QModelIndex cell = cellOf(date, shown);
        // The +1 on the row and the column skips the hidden header row and column, giving 8
        // children per row.
        QAccessibleInterface* child = table->child((cell.row() + 1) * 8 + cell.column() + 1);
        return child == nullptr ? QString() : child->text(QAccessible::Name);
    };
    const struct {
        const char* what;
        QDate date;
        const char* name;
    } rows[] = {
        {"today", kToday, "2011年9月5日 月曜日 今日"},
        {"a written day", written, "2011年9月10日 土曜日 日記あり"},
        {"a plain day", QDate(2011, 9, 30), "2011年9月30日 金曜日"},
        {"the month before, in the first week", QDate(2011, 8, 28), "2011年8月28日 日曜日"},
        {"the month after, in the last week", QDate(2011, 10, 8), "2011年10月8日 土曜日"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(nameAt(row.date, kToday).toStdString(), row.name) << row.what;
    // Grid row 0, column 0 maps to child 1 × 8 + 1 and holds the Sunday name.
    EXPECT_EQ(table->child(1 * 8 + 1)->text(QAccessible::Name), QStringLiteral("日")) << "the day-name row";

    // The selected day is the focused cell while the grid has the focus; names follow the month.
    parent->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(parent.get()));
    calendar->setFocus();
    ASSERT_TRUE(grid()->hasFocus());
    // Moving right selects the 6th, whose cell must report itself as both focused and selected.
    QTest::keyClick(grid(), Qt::Key_Right);
    const QModelIndex current = grid()->currentIndex();
    QAccessibleInterface* focused = table->child((current.row() + 1) * 8 + current.column() + 1);
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("2011年9月6日 火曜日"));
    EXPECT_TRUE(focused->state().focused);
    EXPECT_TRUE(focused->state().selected);
    calendar->setSelectedDate(QDate(2012, 2, 29));
    // With February 2012 shown, the first is a Wednesday, so the offset is 3. The 29th is at
    // position 3 + 28 = 31, which is row 5, column 3.
    EXPECT_EQ(nameAt(QDate(2012, 2, 29), QDate(2012, 2, 1)).toStdString(), "2012年2月29日 水曜日");
    EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("2012年2月"));
}

} // namespace
