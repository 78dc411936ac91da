#pragma once
// この日の記録: the month and day selected in the diary's calendar, in every year that has
// something written for it, newest first. Each entry shows its date, weekday and how long ago
// ("2025年12月13日(土)・1年前") over the first lines of its text; the whole text of the current
// entry shows below the list. The list follows the calendar's selection as it changes, reading
// only that day's files. Enter or a double-click shows the entry's day in the diary through the
// diary's own pick (which asks about unsaved edits); Escape closes. The folder is listed once and
// watched, so that a change of the selection opens only the files that are there. Owned by the diary window
// and modeless, like the search window.
#include "SameDayOfYears.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FolderWatch;
class QCalendarWidget;
class QLabel;
class QListWidget;
class QPlainTextEdit;

class SameDayWindow : public QWidget {
public:
    struct Host {
        std::string directory;
        // The diary's calendar, whose selection the list follows.
        QCalendarWidget* calendar = nullptr;
        // The diary's day pick; true when the diary then shows that day.
        std::function<bool(QDate)> pickDay;
    };

    SameDayWindow(QWidget* owner, Host host);
    ~SameDayWindow() override;

    // Shows the window (or brings the open one forward), read again for the calendar's selection.
    void Present();
    // Shows the current entry's day in the diary; false when there is none or the pick did not end
    // on that day.
    bool PickCurrent();

    // "2025年12月13日(土)・1年前" for `date` seen from `today`.
    static QString EntryHeading(CivilDate date, QDate today);

    QListWidget* entryList() const { return m_list; }
    QPlainTextEdit* wholeText() const { return m_text; }
    QString titleText() const;
    QDate shownDay() const { return m_day; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow();
    void FolderChanged(const std::vector<std::string>& names, bool lost);
    void ShowCurrentText();
    void PlaceBesideOwner();

    Host m_host;
    QDate m_day;
    std::vector<YearOfDay> m_entries;
    // The folder's day files, listed once and then kept up to date by the watch.
    std::optional<ListedDayFiles> m_listed;
    std::unique_ptr<FolderWatch> m_watch;
    QLabel* m_title = nullptr;
    QListWidget* m_list = nullptr;
    QPlainTextEdit* m_text = nullptr;
    bool m_placed = false;
};
