#pragma once
// 一年の記録: the twelve months of a year as small calendars whose days are shaded by how much is
// written (none, a little, more, much: the day file's size), with the year's figures (days
// written, bytes, the longest run of consecutive written days and the current one). A click on a
// day, or Enter on it, shows that day in the diary through the diary's own pick. Each day is a
// button of its own, named for a screen reader with its date and size, painted in logical pixels so
// that it is crisp at any scale. The year is read once, sizes only, and follows the folder.
#include "YearRecord.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FolderWatch;
class QAbstractButton;
class QLabel;

class YearWindow : public QWidget {
public:
    struct Host {
        std::string directory;
        // The diary's day pick; true when the diary then shows that day.
        std::function<bool(QDate)> pickDay;
    };

    YearWindow(QWidget* owner, Host host);
    ~YearWindow() override;

    // Shows the window (or brings it forward) on `year`.
    void Present(int year);
    void ShowYear(int year);

    int year() const { return m_record.Year(); }
    const YearRecord& record() const { return m_record; }
    QString figuresText() const;
    // The day's button; null for a day the year does not have.
    QAbstractButton* dayCell(int month, int day) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FolderChanged(const std::vector<std::string>& names, bool lost);
    void ShowRecord();
    void PlaceBesideOwner();

    Host m_host;
    YearRecord m_record;
    QLabel* m_yearLabel = nullptr;
    QLabel* m_figures = nullptr;
    std::vector<QAbstractButton*> m_cells; // by month and day, (month-1)*31 + day-1
    std::unique_ptr<FolderWatch> m_watch;
    bool m_placed = false;
};
