#pragma once
// The print window ("印刷") and the export window ("書き出し"): a range of days (from, to; the
// month shown in the calendar at first), the paper (A4 or JIS B5), one day per page or not, and
// then a preview and the system's print dialog, or a format (PDF, HTML, text) and the desktop's
// save dialog. Work of more than about a second shows a progress bar with キャンセル; a stopped
// export leaves no file. Owned by the diary window and modeless, like the search window. The
// edited day counts with the text box's text, saved or not.
#include "DayRange.h"
#include "DiaryLayout.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class DateField;
class ExportResultRow;
class QLabel;
class PreviewPager;
class QPrinter;
class QProgressBar;
class QPushButton;

class RangeOutputWindow : public QWidget {
public:
    enum class Mode { Print, Export };

    // What the window needs of the diary window.
    struct Host {
        std::string directory;
        // The day the diary shows, with its text box's text; none before a day is shown.
        std::function<std::optional<EditedRangeDay>()> editedDay;
        // Any day of the month the calendar shows.
        QDate shownMonth;
        // Where the window's size is kept for the next session (WindowSizes); empty: this session only.
        std::string sizesFile;
    };

    // The file to export to, from the desktop's save dialog (`suggested` name, `filter`); empty
    // when the person cancelled.
    using SaveDialog =
        std::function<QString(QWidget* owner, const QString& suggested, const QString& filter)>;
    // Replaces the save dialog (tests answer it); an empty function restores the real one.
    static void SetSaveDialogHook(SaveDialog hook);
    // The print dialog over `printer`; true when the person chose to print.
    using PrintDialog = std::function<bool(QWidget* owner, QPrinter* printer)>;
    // Replaces the print dialog (tests answer it); an empty function restores the real one.
    static void SetPrintDialogHook(PrintDialog hook);

    RangeOutputWindow(QWidget* owner, Mode mode, Host host);
    ~RangeOutputWindow() override;

    // Shows the window, or brings it forward.
    void Present();

    // Export: asks for the file and writes it. Print: opens the print dialog and prints.
    void Run();

    DateField* fromField() const { return m_from; }
    DateField* toField() const { return m_to; }
    QComboBox* paperField() const { return m_paper; }
    QCheckBox* dayPerPageField() const { return m_dayPerPage; }
    QComboBox* formatField() const { return m_format; }
    // 日付順 or 十年日記 (TenYearLayout).
    QComboBox* layoutField() const { return m_layout; }
    PreviewPager* preview() const { return m_preview; }
    QPrinter* printer() const { return m_printer.get(); }
    QPushButton* runButton() const { return m_run; }
    QPushButton* cancelButton() const { return m_cancel; }
    QProgressBar* progressBar() const { return m_progress; }
    // Export: where the last file was written, with buttons to open it or its folder.
    ExportResultRow* resultRow() const { return m_result; }
    QString summaryText() const;

    // How long work runs before its progress shows (tests show it at once).
    void setProgressDelay(std::chrono::milliseconds delay) { m_progressDelay = delay; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    const char* SizeName() const;
    void KeepSize();

private:
    std::optional<std::vector<RangeDay>> ReadDays();
    // The range's days, or none after a box has said why there is nothing to print or write.
    std::optional<std::vector<RangeDay>> DaysToOutput();
    // ~/hiyomicho-<from>-<to>.<extension>: never in the diary folder, which a sync tool shares.
    QString SuggestedFile(const char* extension) const;
    DiaryLayout::Options Options() const;
    // Why the range cannot be used (a field's problem, the order), empty when it can.
    QString RangeProblem() const;
    // Print, or export as PDF: the 十年日記 is a page of paper.
    bool TenYearOffered() const;
    void RangeChanged();
    // Export: what the chosen format ignores (the paper, a page per day) cannot be chosen.
    void FormatChanged();
    void PreviewDone();
    void FitToScreen();
    void Export();
    void Print();
    // Runs `work` with the progress bar shown once it takes long; false when stopped.
    bool WithProgress(const std::function<bool(const DiaryLayout::Progress&)>& work);
    void SetBusy(bool busy);

    Mode m_mode;
    Host m_host;
    std::unique_ptr<QPrinter> m_printer;
    DateField* m_from = nullptr;
    DateField* m_to = nullptr;
    QComboBox* m_paper = nullptr;
    QCheckBox* m_dayPerPage = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_layout = nullptr;
    QLabel* m_summary = nullptr;
    PreviewPager* m_preview = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_close = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_form = nullptr;
    ExportResultRow* m_result = nullptr;
    bool m_stopRequested = false;
    bool m_busy = false;
    bool m_placed = false;
    QSize m_keptSize; // as read from the sizes file or made, fitted to the screen: not the person's
    std::chrono::milliseconds m_progressDelay{800};
    std::vector<SkippedDayFile> m_skipped; // by the last ReadDays()
};
