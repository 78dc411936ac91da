#pragma once
// The month calendar control: a QCalendarWidget with a today link ("今日: yyyy/mm/dd") below it,
// today marked, weeks starting as the Japanese locale says, no week numbers. Only explicit picks
// (a click on a day, the today link, a keyboard move of the selection) raise picked(); scrolling
// to another month and a selection set by the program do not.
//
// Days can be shown bold (days that hold something): a provider names them for the days around the
// shown month, asked at every change of the page and whenever refreshBoldDays() is called.
//
// While the day grid has the keyboard focus, the selected day carries a dotted focus frame.
//
// Enter, Return and Escape pressed while the calendar has the focus are not used by it: they go on
// to the parent widgets as ignored key presses, so the dialog's keyPressEvent receives them.
#include <QDate>
#include <QList>
#include <QWidget>

#include <functional>

class QCalendarWidget;

class MonthCalendar : public QWidget {
    Q_OBJECT
public:
    explicit MonthCalendar(QWidget* parent = nullptr);
    ~MonthCalendar() override;

    QDate selectedDate() const;
    void setSelectedDate(QDate date); // the program's own selection: no picked()

    QCalendarWidget* calendarWidget() const;
    QWidget* todayLink() const;

    // Gives the bold days between `first` and `last`, both included; asked at once.
    using BoldDayProvider = std::function<QList<QDate>(QDate first, QDate last)>;
    void setBoldDayProvider(BoldDayProvider provider);
    void refreshBoldDays();
    bool isBold(QDate date) const;
    // What a screen reader adds to a day's date: the provider's bold days are written days.
    bool isWritten(QDate date) const;
    bool isToday(QDate date) const;

public slots:
    // Moves the today mark and the link to Clock::today() when the date has changed.
    void refreshToday();

signals:
    void picked(QDate date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickToday();
    void onSelectionChanged();
    bool deliverKeyToGrid(QEvent* event);
    void applyFormat(QDate date);

    struct Parts;
    Parts* m_parts;
};
