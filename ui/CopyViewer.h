#pragma once
// A copy of a day (kept by a sync tool or by a save that lost to another program), shown read-only
// to copy from: over the diary window, with the search's match selected; Escape closes it.
#include <QPlainTextEdit>

#include <string>

class CopyViewer : public QPlainTextEdit {
public:
    // `owner` is the search window; `over` the window it opens over (the diary window).
    CopyViewer(QWidget* owner, QWidget* over, const QString& copyName, const QString& text);

    // Selects the first match of `foldedQuery` (TextFolding's folded form) and shows it.
    void SelectFirstMatch(const std::u16string& foldedQuery);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceOver(QWidget* over);
};
