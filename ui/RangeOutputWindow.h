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
class QDateEdit;
class QLabel;
class QPrintPreviewWidget;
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
    };

    // The file to export to, from the desktop's save dialog (`suggested` name, `filter`); empty
    // when the person cancelled.
    using SaveDialog =
        std::function<QString(QWidget* owner, const QString& suggested, const QString& filter)>;
    // Replaces the save dialog (tests answer it); an empty function restores the real one.
    static void SetSaveDialogHook(SaveDialog hook);

    RangeOutputWindow(QWidget* owner, Mode mode, Host host);
    ~RangeOutputWindow() override;

    // Shows the window, or brings it forward.
    void Present();

    // Export: asks for the file and writes it. Print: opens the print dialog and prints.
    void Run();

    QDateEdit* fromField() const { return m_from; }
    QDateEdit* toField() const { return m_to; }
    QComboBox* paperField() const { return m_paper; }
    QCheckBox* dayPerPageField() const { return m_dayPerPage; }
    QComboBox* formatField() const { return m_format; }
    // 日付順 or 十年日記 (TenYearLayout).
    QComboBox* layoutField() const { return m_layout; }
    QPrintPreviewWidget* preview() const { return m_preview; }
    QPrinter* printer() const { return m_printer.get(); }
    QPushButton* runButton() const { return m_run; }
    QPushButton* cancelButton() const { return m_cancel; }
    QProgressBar* progressBar() const { return m_progress; }
    QString summaryText() const;

    // How long work runs before its progress shows (tests show it at once).
    void setProgressDelay(std::chrono::milliseconds delay) { m_progressDelay = delay; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<std::vector<RangeDay>> ReadDays();
    DiaryLayout::Options Options() const;
    // Print, or export as PDF: the 十年日記 is a page of paper.
    bool TenYearOffered() const;
    void RangeChanged();
    void PaintPreview(QPrinter* printer);
    void Export();
    void Print();
    // Runs `work` with the progress bar shown once it takes long; false when stopped.
    bool WithProgress(const std::function<bool(const DiaryLayout::Progress&)>& work);
    void SetBusy(bool busy);

    Mode m_mode;
    Host m_host;
    std::unique_ptr<QPrinter> m_printer;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_paper = nullptr;
    QCheckBox* m_dayPerPage = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_layout = nullptr;
    QLabel* m_summary = nullptr;
    QPrintPreviewWidget* m_preview = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_close = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_form = nullptr;
    bool m_stopRequested = false;
    bool m_busy = false;
    std::chrono::milliseconds m_progressDelay{800};
};
