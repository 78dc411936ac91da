#pragma once
// A date typed as it is written: yyyy/MM/dd, with or without the slashes (20261101), the parts in
// order, in half- or full-width digits. What is typed is the date as soon as it is a whole date;
// a date that does not exist or lies outside the range is refused with a word (problem()), and
// the field keeps its last good date meanwhile. Up and Down step a day, Page Up and Page Down a
// month; Alt+Down, F4 and the button beside open a month calendar to pick from.
#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

class DateField : public QWidget {
    Q_OBJECT

public:
    explicit DateField(QDate date, QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    void setDate(QDate date);
    // The dates that can be chosen (both included); a date outside is refused.
    void setDateRange(QDate first, QDate last);

    // Why the typed text is not a date, empty when it is (or while it may still become one).
    QString problem() const { return m_problem; }
    QString text() const;

    QLineEdit* lineEdit() const { return m_edit; }
    // The calendar pop-up while it is open, else null.
    QCalendarWidget* openCalendar() const;
    void showCalendar();

    // What `text` means: a date, or why not. `complete` asks for a verdict on text that could
    // still grow into a date (at Enter or when the focus leaves); without it such text has none.
    struct Reading {
        QDate date;
        QString problem;
    };
    static Reading Read(const QString& text, QDate first, QDate last, bool complete);

signals:
    void dateChanged(QDate date);
    void problemChanged(const QString& problem);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TextEdited(bool complete);
    void SetProblem(const QString& problem);
    void ShowDate();
    void Step(int days, int months);
    void Pick(QDate date);

    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QDate m_date;
    QDate m_first{1, 1, 1};
    QDate m_last{9999, 12, 31};
    QString m_problem;
};
