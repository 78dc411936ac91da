#pragma once
// What a screen reader hears of a month calendar's day grid: each day cell by its full date
// ("2026年11月28日 土曜日"), "今日" on today, and "日記あり" where the calendar marks a written day
// (see MonthCalendar). Without this, Qt's table reads a day as its bare number.
//
// The children are numbered as Qt's item views number them in their focus and selection events
// (a hidden header row and column included), so that those events name the right cell.
#include <QAccessibleWidget>
#include <QDate>
#include <QMap>

class QAbstractItemView;
class QCalendarWidget;

class CalendarGridAccessible : public QAccessibleWidget {
public:
    explicit CalendarGridAccessible(QAbstractItemView* grid);
    ~CalendarGridAccessible() override;

    // Installs the factory that gives every calendar's day grid this interface; once is enough.
    static void Install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;

    QAbstractItemView* grid() const;
    // The date a cell of the grid's model stands for; invalid for the day-name row.
    QDate dateOf(int row, int column) const;
    // The name a day cell is read by.
    QString dayName(QDate date) const;

private:
    QCalendarWidget* calendar() const;
    mutable QMap<int, QAccessible::Id> m_cells;
};
