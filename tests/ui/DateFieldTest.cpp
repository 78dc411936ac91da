// The date fields of the print and export windows: what is typed is read as written, in order,
// and what is no date is refused with a word while the last good date stays; the calendar pop-up
// from the keyboard.
#include "DateField.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Typing {
    const char* name;
    const char* typed;
    bool enter; // the person pressed Enter after typing
    QDate date; // the field's date afterwards
    const char* problem;
    const char* shown; // the text afterwards; null: as typed
};

const QDate kStart(2011, 9, 1);

class DateFieldTyping : public ::testing::TestWithParam<Typing> {};

TEST_P(DateFieldTyping, ReadsAsWritten) {
    const Typing& row = GetParam();
    DateField field(kStart);
    field.setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    field.show();
    field.lineEdit()->setFocus();
    // Wherever the cursor was: the whole text is replaced, as after a click and Ctrl+A.
    field.lineEdit()->setCursorPosition(5);
    field.lineEdit()->selectAll();
    QTest::keyClick(field.lineEdit(), Qt::Key_Delete);
    for (const QChar c : QString::fromUtf8(row.typed)) // as an input method hands over each character
        QTest::sendKeyEvent(QTest::Click, field.lineEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    if (row.enter)
        QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(field.date(), row.date);
    EXPECT_EQ(field.problem(), QString::fromUtf8(row.problem));
    EXPECT_EQ(field.text(), QString::fromUtf8(row.shown != nullptr ? row.shown : row.typed));
    // A refused text is what a screen reader hears as the field's description.
    EXPECT_EQ(field.lineEdit()->accessibleDescription(), field.problem());
}

constexpr const char* kExample = "日付は 2026/11/01 か 20261101 の形で入力してください";

INSTANTIATE_TEST_SUITE_P(
    Table, DateFieldTyping,
    ::testing::Values(Typing{"Slashes", "2026/11/01", false, QDate(2026, 11, 1), "", nullptr},
                      Typing{"DigitsOnly", "20261101", true, QDate(2026, 11, 1), "", "2026/11/01"},
                      Typing{"DigitsOnlyWhileTyping", "20261101", false, QDate(2026, 11, 1), "", nullptr},
                      Typing{"ShortParts", "2026/1/5", true, QDate(2026, 1, 5), "", "2026/01/05"},
                      Typing{"Hyphens", "2026-11-01", false, QDate(2026, 11, 1), "", nullptr},
                      Typing{"FullWidth", "２０２６／１１／０１", true, QDate(2026, 11, 1), "", "2026/11/01"},
                      // The last good date on the way (2026/02/3) stays while the finished text is refused.
                      Typing{"NoSuchDay", "2026/02/30", false, QDate(2026, 2, 3),
                             "2026年2月30日という日はありません", nullptr},
                      Typing{"NoSuchMonth", "2026/13", false, kStart, "13月はありません", nullptr},
                      Typing{"OutsideTheRange", "1999/12/31", true, kStart,
                             "2000/01/01 から 2099/12/31 までの日付を入力してください", nullptr},
                      Typing{"UnfinishedWhileTyping", "2026/11/0", false, kStart, "", nullptr},
                      Typing{"UnfinishedAtEnter", "2026/11", true, kStart, kExample, nullptr},
                      Typing{"TwoDigitYear", "26/11/01", true, kStart,
                             "年は4桁で入力してください (2026/11/01)", nullptr},
                      Typing{"Letters", "2026年", false, kStart, kExample, nullptr},
                      Typing{"TooManyDigits", "202611011", false, QDate(2026, 11, 1), kExample, nullptr}),
    [](const ::testing::TestParamInfo<Typing>& info) { return std::string(info.param.name); });

TEST(DateFieldTest, ChangesOnceForATypedDateAndLeavesTheDateAloneWhileRefusing) {
    DateField field(kStart);
    QSignalSpy changes(&field, &DateField::dateChanged);
    field.show();
    field.lineEdit()->selectAll();
    QTest::keyClicks(field.lineEdit(), QStringLiteral("2026/11/30"));
    // 2026/11/3 is a date on the way; 2026/11/30 the one typed.
    ASSERT_GE(changes.size(), 1);
    EXPECT_EQ(changes.last().at(0).toDate(), QDate(2026, 11, 30));
    changes.clear();
    QTest::keyClicks(field.lineEdit(), QStringLiteral("1"));
    EXPECT_EQ(field.date(), QDate(2026, 11, 30));
    EXPECT_FALSE(field.problem().isEmpty());
    EXPECT_EQ(changes.size(), 0);
    // Up and Down step a day from the last good date, and show it.
    QTest::keyClick(field.lineEdit(), Qt::Key_Up);
    EXPECT_EQ(field.date(), QDate(2026, 12, 1));
    EXPECT_EQ(field.text(), QStringLiteral("2026/12/01"));
    EXPECT_TRUE(field.problem().isEmpty());
}

TEST(DateFieldTest, AltDownAndF4OpenTheCalendarWhichPicksWithEnterAndClosesWithEscape) {
    for (const QKeyCombination key :
         {QKeyCombination(Qt::AltModifier, Qt::Key_Down), QKeyCombination(Qt::Key_F4)}) {
        DateField field(kStart);
        field.show();
        field.lineEdit()->setFocus();
        QTest::keyClick(field.lineEdit(), key.key(), key.keyboardModifiers());
        QCalendarWidget* calendar = field.openCalendar();
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->selectedDate(), kStart);
        auto* days = calendar->findChild<QTableView*>();
        ASSERT_NE(days, nullptr);
        QTest::keyClick(days, Qt::Key_Escape);
        EXPECT_EQ(field.openCalendar(), nullptr);
        EXPECT_EQ(field.date(), kStart);

        QTest::keyClick(field.lineEdit(), key.key(), key.keyboardModifiers());
        ASSERT_NE(field.openCalendar(), nullptr);
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        EXPECT_EQ(field.openCalendar(), nullptr);
        EXPECT_EQ(field.date(), kStart.addDays(1));
        EXPECT_EQ(field.text(), QStringLiteral("2011/09/02"));
    }
}

} // namespace
