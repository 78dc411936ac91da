#pragma once
// The month calendar control: a QCalendarWidget with a today link ("今日: yyyy/mm/dd") below it,
// today marked, weeks starting as the Japanese locale says, no week numbers. Only explicit picks
// (a click on a day, the today link, a keyboard move of the selection) raise picked(); scrolling
// to another month and a selection set by the program do not.
#include <QDate>
#include <QWidget>

class QCalendarWidget;

class MonthCalendar : public QWidget {
    Q_OBJECT
public:
    explicit MonthCalendar(QWidget* parent = nullptr);

    QDate selectedDate() const;
    void setSelectedDate(QDate date); // the program's own selection: no picked()

    QCalendarWidget* calendarWidget() const;

signals:
    void picked(QDate date);

private:
    struct Parts;
    Parts* m_parts;
};
