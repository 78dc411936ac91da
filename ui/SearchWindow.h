#pragma once
// The search window: a query field, the days found (newest first, the first matching line with
// the match in bold), their number above and the number of day files that could not be read
// below. Owned by the diary window and modeless: the diary stays usable while it is open. The
// list follows every keystroke; Enter or a double-click picks the day through the diary's own
// pick and selects the match in its text box, keeping the keyboard here and standing clear of the
// match, or opens a copy of a day read-only, to copy from; F3 and Shift+F3 step through the
// matches of the shown text; Escape closes the window, which keeps what it has read for the next
// time.
#include "DaySearch.h"

#include <QDate>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QListView;
class SearchResultModel;

class SearchWindow : public QWidget {
public:
    // What the window needs of the diary window.
    struct Host {
        std::string directory;
        // The day the diary shows, with its text box's text; none before a day is shown.
        std::function<std::optional<DaySearch::EditedDay>()> editedDay;
        // The diary's day pick; true when the diary then shows that day.
        std::function<bool(QDate)> pickDay;
        std::function<QPlainTextEdit*()> textBox;
    };

    SearchWindow(QWidget* owner, Host host);
    ~SearchWindow() override;

    // Shows the window (or brings the open one forward) with the query selected, searching again.
    void Present();
    // Picks the current result's day in the diary; false when there is none or the pick did not
    // end on that day. A copy's row opens the copy in a read-only window instead (false when it
    // cannot be read).
    bool PickCurrent();
    // F3 (forward) and Shift+F3: selects the next or previous match of the query in the diary's
    // text box, round at either end, clear of this window; false when the text holds none.
    bool StepMatch(bool forward);
    // The read-only window of the copy last opened, while it is open.
    QPlainTextEdit* copyViewer() const { return m_copyViewer; }

    QLineEdit* queryField() const { return m_query; }
    QListView* resultList() const { return m_list; }
    QString countText() const;
    QString skippedText() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunSearch();
    void SelectMatchInTextBox();
    void SelectInTextBox(QPlainTextEdit* box, std::size_t start, std::size_t length);
    bool ShowCopy(const std::string& fileName, const QString& shownName);
    void PlaceBesideOwner();
    void WarmUpListFonts();
    bool HandleKey(QKeyEvent* key, bool fromQuery);

    Host m_host;
    DaySearch m_search;
    std::u16string m_foldedQuery;
    SearchResultModel* m_model = nullptr;
    QLineEdit* m_query = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_skipped = nullptr;
    bool m_placed = false;
    QPointer<QPlainTextEdit> m_copyViewer;
};
