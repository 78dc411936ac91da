/*
 * The print and export window: a form of two dates, a layout, a paper and a day-per-page box,
 * where each change checks the range again and then either counts the written days (export) or
 * hands a request to the PreviewPager (print). Run reads the range's days once; Export then asks
 * for a file and writes it in the chosen format, and Print asks the print dialog and lays the
 * pages onto the QPrinter. Both run inside WithProgress, which disables the form and pumps events
 * so that Escape or キャンセル can set m_stopRequested for the work's next progress call. The window is
 * fitted to the screen when first presented, and its size is written to the sizes file on hide or
 * destruction only if the person changed it.
 */
#include "RangeOutputWindow.h"

#include "Clock.h"
#include "DateField.h"
#include "DialogControlFactory.h"
#include "DiaryExport.h"
#include "ExportResultRow.h"
#include "MessageBox.h"
#include "PreviewPager.h"
#include "RangePages.h"
#include "TenYearLayout.h"
#include "WindowSizes.h"
#include "WrittenDayCount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Copies the fields one to one: months and days counted from 1, as QDate gives them.
CivilDate CivilOf(QDate date) {
    return {date.year(), date.month(), date.day()};
}

// A single hook for every window, made on first use and empty until SetSaveDialogHook fills it;
// while it is set, Export calls it in place of QFileDialog.
RangeOutputWindow::SaveDialog& SaveDialogHook() {
    static RangeOutputWindow::SaveDialog hook;
    return hook;
}

// The print counterpart: while it is set, Print calls it in place of QPrintDialog, and its return
// value stands for the dialog being accepted.
RangeOutputWindow::PrintDialog& PrintDialogHook() {
    static RangeOutputWindow::PrintDialog hook;
    return hook;
}

// Whether `file` lies in `directory` itself (not below it).
bool IsIn(const QString& file, const std::string& directory) {
    // Canonical paths resolve links and "..", so a file reached through a link into the folder
    // still counts as being in it.
    const QFileInfo info(file);
    return QFileInfo(info.absolutePath()).canonicalFilePath() ==
           QFileInfo(QString::fromStdString(directory)).canonicalFilePath();
}

// One export format: the combo box text, the DiaryExport format, the extension for the suggested
// file name and the save dialog's filter.
struct FormatChoice {
    const char* label;
    DiaryExport::Format format;
    const char* extension;
    const char* filter;
};
// m_format's index is used directly as an index into this array, so the order of the combo items
// and of these entries must stay the same.
constexpr FormatChoice kFormats[] = {
    {"PDF", DiaryExport::Format::Pdf, "pdf", "PDF (*.pdf)"},
    {"HTML", DiaryExport::Format::Html, "html", "HTML (*.html *.htm)"},
    {"テキスト (UTF-8)", DiaryExport::Format::Text, "txt", "テキスト (*.txt)"},
};

} // namespace

RangeOutputWindow::RangeOutputWindow(QWidget* owner, Mode mode, Host host)
    : QWidget(owner, Qt::Dialog), m_mode(mode), m_host(std::move(host)) {
    const bool print = mode == Mode::Print;
    setWindowTitle(print ? QStringLiteral("印刷") : QStringLiteral("書き出し"));
    setAccessibleName(windowTitle());

    // The range starts as the whole month the diary shows, or the current month when the host's
    // month is invalid; a leap-year February gives the 1st to the 29th, because the end is the
    // next month's 1st minus one day.
    const QDate month = m_host.shownMonth.isValid() ? m_host.shownMonth : QDate::currentDate();
    const QDate first(month.year(), month.month(), 1);
    m_from = new DateField(first, this);
    m_to = new DateField(first.addMonths(1).addDays(-1), this);
    m_from->lineEdit()->setAccessibleName(QStringLiteral("開始日"));
    m_to->lineEdit()->setAccessibleName(QStringLiteral("終了日"));
    // The item order must match kPapers in Options(), which maps these indexes 0 to 2.
    m_paper = new QComboBox(this);
    m_paper->addItem(QStringLiteral("A4 (210 × 297 mm)"));
    m_paper->addItem(QStringLiteral("B5 (JIS, 182 × 257 mm)"));
    m_paper->addItem(QStringLiteral("A5 (148 × 210 mm)"));
    m_paper->setAccessibleName(QStringLiteral("用紙"));
    m_dayPerPage = new QCheckBox(QStringLiteral("1日ごとに新しいページ(&N)"), this);
    // Index 1 is the ten-year layout, the value Options() checks for.
    m_layout = new QComboBox(this);
    m_layout->addItem(QStringLiteral("日付順"));
    m_layout->addItem(QStringLiteral("十年日記 (1日1ページ、範囲の最後の十年)"));
    m_layout->setAccessibleName(QStringLiteral("組み方"));
    m_summary = new QLabel(this);
    m_summary->setTextFormat(Qt::PlainText);

    m_form = new QWidget(this);
    auto* form = new QFormLayout(m_form);
    form->addRow(QStringLiteral("開始日(&F):"), m_from);
    form->addRow(QStringLiteral("終了日(&T):"), m_to);
    // m_format stays null when printing; TenYearOffered and RangeChanged rely on that to tell the
    // two modes apart.
    if (!print) {
        m_format = new QComboBox(this);
        for (const FormatChoice& choice : kFormats) {
            m_format->addItem(QString::fromUtf8(choice.label));
        }
        m_format->setAccessibleName(QStringLiteral("形式"));
        form->addRow(QStringLiteral("形式(&K):"), m_format);
    }
    form->addRow(QStringLiteral("組み方(&L):"), m_layout);
    form->addRow(QStringLiteral("用紙(&S):"), m_paper);
    form->addRow(QString(), m_dayPerPage);
    form->addRow(QString(), m_summary);

    m_run = new QPushButton(print ? QStringLiteral("印刷(&P)...") : QStringLiteral("書き出し(&E)..."), this);
    m_run->setDefault(true);
    // Read as shown, without the letter in brackets.
    m_run->setAccessibleName(AccessibleNameOf(m_run->text()));
    m_dayPerPage->setAccessibleName(AccessibleNameOf(m_dayPerPage->text()));
    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    m_progress = new QProgressBar(this);
    m_progress->hide();
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_run);
    buttons->addWidget(m_close);

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_form);
    if (!print) {
        m_result = new ExportResultRow(this);
        column->addWidget(m_result);
        // This is connected before the RangeChanged connection further down, and Qt calls slots in
        // connection order, so FormatChanged sets the boxes first and RangeChanged can then
        // disable day-per-page for the ten-year layout.
        connect(m_format, &QComboBox::currentIndexChanged, this, [this] { FormatChanged(); });
    }
    if (print) {
        // The page size is set to A4 here to match the paper box's first item; RangeChanged only
        // sets it again when the paper id differs.
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageSize(DiaryLayout::PageSizeOf(DiaryLayout::Paper::A4));
        m_printer->setPageMargins(DiaryLayout::PageMarginsMillimetres(), QPageLayout::Millimeter);
        m_preview = new PreviewPager(this);
        m_preview->setMinimumSize(320, 240);
        m_preview->onDone = [this] { PreviewDone(); };
        column->addWidget(m_preview, 1);
        resize(560, 720);
    }
    column->addLayout(buttons);

    // problemChanged also runs RangeChanged, so a date field that turns unreadable disables Run
    // and shows its problem at once.
    for (DateField* field : {m_from, m_to}) {
        connect(field, &DateField::dateChanged, this, [this] { RangeChanged(); });
        connect(field, &DateField::problemChanged, this, [this] { RangeChanged(); });
    }
    connect(m_paper, &QComboBox::currentIndexChanged, this, [this] { RangeChanged(); });
    connect(m_dayPerPage, &QCheckBox::toggled, this, [this] { RangeChanged(); });
    connect(m_layout, &QComboBox::currentIndexChanged, this, [this] { RangeChanged(); });
    if (m_format != nullptr) {
        connect(m_format, &QComboBox::currentIndexChanged, this, [this] { RangeChanged(); });
    }
    connect(m_run, &QPushButton::clicked, this, [this] { Run(); });
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    // A size read from the sizes file replaces the defaults, including the print window's 560 ×
    // 720.
    if (const auto kept = WindowSizes::Read(m_host.sizesFile, SizeName())) {
        resize(kept->width, kept->height); // FitToScreen still keeps it whole on this screen
    }
    // The baseline for KeepSize: only a size different from this one is written back.
    m_keptSize = size();
    // Only sets the flag; the progress callback in WithProgress returns false at its next call,
    // and that is where the work stops.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_stopRequested = true; });
    // The first call fills the summary and, when printing, starts the first preview.
    RangeChanged();
}

RangeOutputWindow::~RangeOutputWindow() {
    KeepSize(); // the diary closing with this window open
}

void RangeOutputWindow::SetSaveDialogHook(SaveDialog hook) {
    // The hook replaces the one every window uses; an empty function brings the real dialog back.
    SaveDialogHook() = std::move(hook);
}

void RangeOutputWindow::SetPrintDialogHook(PrintDialog hook) {
    PrintDialogHook() = std::move(hook);
}

void RangeOutputWindow::Present() {
    // The window is fitted only on its first Present, so a later one keeps the size and place the
    // person gave it.
    if (!m_placed) {
        FitToScreen();
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
    m_from->setFocus(Qt::OtherFocusReason);
}

void RangeOutputWindow::FitToScreen() {
    // Whole on the screen the diary is on (down to 1024 × 768), centred over the diary; the size the
    // person gave it is kept for the session, as the window is, and in the sizes file for the next.
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    // The diary's screen if there is a diary window, this window's own otherwise; with no screen,
    // size and place stay as they are.
    const QScreen* screen = owner != nullptr ? owner->screen() : this->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect work = screen->availableGeometry();
    // The frame is not known before the window is shown: the diary's is the best guess.
    QSize frame(8, 32);
    if (owner != nullptr && owner->isVisible()) {
        // The frame is the outer geometry minus the inner one, for example title bar height and
        // borders.
        frame = owner->frameGeometry().size() - owner->geometry().size();
    }
    // With a 1024 × 738 work area, an 8 × 32 frame and a 560 × 720 window, this gives min(560,
    // 1016) = 560 by min(720, 706) = 706.
    const QSize size(std::min(width(), work.width() - frame.width()),
                     std::min(height(), work.height() - frame.height()));
    // The bound comes after the expansion, so on a small screen the work area wins over the
    // minimum size hint.
    resize(size.expandedTo(minimumSizeHint()).boundedTo(work.size() - frame));
    // Taking the fitted size as the baseline stops KeepSize from storing a size that was shrunk
    // for the screen as the person's own.
    m_keptSize = this->size();
    QRect place(QPoint(0, 0), this->size() + frame);
    place.moveCenter(owner != nullptr ? owner->frameGeometry().center() : work.center());
    // The max keeps std::clamp's lower bound at or below its upper bound when the window is wider
    // than the work area, which pins it to the left edge.
    place.moveLeft(
        std::clamp(place.left(), work.left(), std::max(work.left(), work.right() + 1 - place.width())));
    place.moveTop(
        std::clamp(place.top(), work.top(), std::max(work.top(), work.bottom() + 1 - place.height())));
    move(place.topLeft());
}

const char* RangeOutputWindow::SizeName() const {
    // The key in the sizes file, so print and export keep separate sizes.
    return m_mode == Mode::Print ? "print" : "export";
}

void RangeOutputWindow::KeepSize() {
    // Only a size the person gave it: one made smaller to fit a small screen is not theirs.
    if (m_placed && size() != m_keptSize &&
        WindowSizes::Write(m_host.sizesFile, SizeName(), {width(), height()})) {
        m_keptSize = size();
    }
}

void RangeOutputWindow::hideEvent(QHideEvent* event) {
    // Closing hides the window too, so a size changed before closing is kept here.
    KeepSize();
    QWidget::hideEvent(event);
}

void RangeOutputWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes, as it closes the search window; while work runs, it stops the work.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // m_busy is true only inside WithProgress, whose processEvents calls deliver this key
        // while the work runs.
        if (m_busy) {
            m_stopRequested = true;
        } else {
            close();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString RangeOutputWindow::summaryText() const {
    return m_summary->text();
}

bool RangeOutputWindow::TenYearOffered() const {
    // Export offers the ten-year layout only for PDF, while printing always offers it; max(0, …)
    // turns a -1 index into the first format.
    return m_format == nullptr ||
           kFormats[std::max(0, m_format->currentIndex())].format == DiaryExport::Format::Pdf;
}

DiaryLayout::Options RangeOutputWindow::Options() const {
    static constexpr DiaryLayout::Paper kPapers[] = {DiaryLayout::Paper::A4, DiaryLayout::Paper::JisB5,
                                                     DiaryLayout::Paper::A5};
    DiaryLayout::Options options;
    // The clamp keeps an index of -1 or one past the three papers inside kPapers.
    options.paper = kPapers[std::clamp(m_paper->currentIndex(), 0, 2)];
    options.dayPerPage = m_dayPerPage->isChecked();
    // tenYears is set only when the layout is both offered and chosen; otherwise it keeps the
    // default from DiaryLayout::Options.
    if (TenYearOffered() && m_layout->currentIndex() == 1) {
        options.tenYears = TenYearLayout::YearsOf(CivilOf(m_from->date()), CivilOf(m_to->date()));
    }
    return options;
}

std::optional<std::vector<RangeDay>> RangeOutputWindow::ReadDays() {
    // Cleared so that after the call it lists only this read's skipped entries, which Export
    // reports after writing.
    m_skipped.clear();
    try {
        return DaysInRange(m_host.directory, CivilOf(m_from->date()), CivilOf(m_to->date()),
                           Clock::today().year(), RangeOrder::OldestFirst,
                           m_host.editedDay ? m_host.editedDay() : std::nullopt, &m_skipped);
    } catch (const UnreadableDayFile& e) {
        // An unreadable day file stops the whole output with a warning that names it, unlike the
        // skipped entries, which are only listed afterwards.
        MessageBox(this, QStringLiteral("日のファイルを読めません: ") + QString::fromStdString(e.Name()),
                   windowTitle(), MB_OK | MB_ICONWARNING);
        return std::nullopt;
    }
}

// The start date's problem is reported first, then the end date's, then their order; equal dates
// pass as a one-day range.
QString RangeOutputWindow::RangeProblem() const {
    if (!m_from->problem().isEmpty()) {
        return QStringLiteral("開始日: ") + m_from->problem();
    }
    if (!m_to->problem().isEmpty()) {
        return QStringLiteral("終了日: ") + m_to->problem();
    }
    return m_from->date() <= m_to->date() ? QString() : QStringLiteral("開始日が終了日より後です");
}

void RangeOutputWindow::FormatChanged() {
    const DiaryExport::Format format = kFormats[std::max(0, m_format->currentIndex())].format;
    // Paper size matters only for PDF.
    m_paper->setEnabled(format == DiaryExport::Format::Pdf);
    // HTML breaks the page before each day when printed from the browser.
    m_dayPerPage->setEnabled(format != DiaryExport::Format::Text);
    // The last result no longer matches the chosen format.
    m_result->hide();
}

void RangeOutputWindow::RangeChanged() {
    // The 十年日記 is a page of paper: print and PDF only; it has no day per page of its own.
    m_layout->setEnabled(TenYearOffered());
    // For Text, day-per-page stays as FormatChanged left it; for the other formats it is disabled
    // while the ten-year layout is chosen.
    if (m_format == nullptr ||
        kFormats[std::max(0, m_format->currentIndex())].format != DiaryExport::Format::Text) {
        m_dayPerPage->setEnabled(!Options().tenYears);
    }
    const QString problem = RangeProblem();
    if (m_result != nullptr) {
        m_result->hide();
    }
    m_run->setEnabled(problem.isEmpty() && !m_busy);
    // Export counts the written days synchronously on the window's thread at every change.
    if (m_preview == nullptr) {
        m_summary->setText(!problem.isEmpty() ? problem
                                              : QStringLiteral("%1日分").arg(CountWrittenDays(
                                                    m_host.directory, m_from->date(), m_to->date(),
                                                    m_host.editedDay ? m_host.editedDay() : std::nullopt)));
        return;
    }
    // The preview counts the days as it lays them out, away from the window's thread.
    m_summary->setText(!problem.isEmpty() ? problem : QStringLiteral("レイアウトしています..."));
    const QPageSize paper = DiaryLayout::PageSizeOf(Options().paper);
    if (m_printer->pageLayout().pageSize().id() != paper.id()) {
        // The margins are set again after the page size changes.
        m_printer->setPageSize(paper); // asks the print system: only when the paper changed
        m_printer->setPageMargins(DiaryLayout::PageMarginsMillimetres(), QPageLayout::Millimeter);
    }
    // A range with a problem sends no request, so the preview keeps the pages it already shows.
    if (problem.isEmpty()) {
        m_preview->Show({m_host.directory, CivilOf(m_from->date()), CivilOf(m_to->date()),
                         m_host.editedDay ? m_host.editedDay() : std::nullopt, Options(),
                         Clock::today().year()});
    }
}

void RangeOutputWindow::PreviewDone() {
    // A range problem found since the layout began keeps its message rather than being replaced by
    // that layout's count.
    if (!RangeProblem().isEmpty()) {
        return;
    }
    m_summary->setText(
        !m_preview->problem().isEmpty()
            ? m_preview->problem()
            : QStringLiteral("%1日分、%2ページ").arg(m_preview->dayCount()).arg(m_preview->pageCount()));
}

void RangeOutputWindow::Run() {
    if (m_busy || !RangeProblem().isEmpty()) {
        return;
    }
    if (m_mode == Mode::Print) {
        Print();
    } else {
        Export();
    }
}

QString RangeOutputWindow::SuggestedFile(const char* extension) const {
    // A file in the home folder named from both dates as yyyyMMdd plus the format's extension.
    return QDir::home().filePath(QStringLiteral("hiyomicho-%1-%2.%3")
                                     .arg(m_from->date().toString(QStringLiteral("yyyyMMdd")),
                                          m_to->date().toString(QStringLiteral("yyyyMMdd")),
                                          QString::fromUtf8(extension)));
}

std::optional<std::vector<RangeDay>> RangeOutputWindow::DaysToOutput() {
    std::optional<std::vector<RangeDay>> days = ReadDays();
    // A nullopt from ReadDays, already reported there, is passed through unchanged.
    if (days && days->empty()) {
        // A blank page or an empty file reported as written would look like a diary that lost its days.
        MessageBox(this, QStringLiteral("この範囲に日記はありません。"), windowTitle(),
                   MB_OK | MB_ICONINFORMATION);
        return std::nullopt;
    }
    return days;
}

void RangeOutputWindow::Export() {
    const FormatChoice& choice = kFormats[std::max(0, m_format->currentIndex())];
    // Asked before the file: nothing to write needs no file name.
    const std::optional<std::vector<RangeDay>> days = DaysToOutput();
    if (!days) {
        return;
    }
    const QString suggested = SuggestedFile(choice.extension);
    const QString filter = QString::fromUtf8(choice.filter);
    // An empty name means the dialog was cancelled.
    const QString file = SaveDialogHook()
                             ? SaveDialogHook()(this, suggested, filter)
                             : QFileDialog::getSaveFileName(this, windowTitle(), suggested, filter);
    if (file.isEmpty()) {
        return;
    }
    const std::string path = file.toStdString();
    // Checked before the long write, so an unwritable path is reported without laying anything
    // out.
    if (!DiaryExport::MayWrite(path)) {
        MessageBox(this, QStringLiteral("ファイルに書き込めません: ") + file, windowTitle(),
                   MB_OK | MB_ICONWARNING);
        return;
    }
    DiaryExport::Result result = DiaryExport::Result::Failed;
    WithProgress([&](const DiaryLayout::Progress& progress) {
        // The lambda returns false only when Write reports Stopped; a stopped export then matches
        // neither branch below and shows nothing.
        result = DiaryExport::Write(path, choice.format, *days, Options(), progress);
        return result != DiaryExport::Result::Stopped;
    });
    if (result == DiaryExport::Result::Failed) {
        MessageBox(this, QStringLiteral("ファイルに書き込めません: ") + file, windowTitle(),
                   MB_OK | MB_ICONWARNING);
    } else if (result == DiaryExport::Result::Written) {
        m_result->Show(file);
        // Skipped entries are reported only after a written export.
        if (!m_skipped.empty()) {
            // Entries of the folder named like day files that are no day to read (a sync peer's
            // link, a FIFO, a directory, a huge file): the export holds every other day, and says which.
            QString names;
            for (const SkippedDayFile& one : m_skipped) {
                names += QStringLiteral("\n") + QString::fromStdString(one.name) + QStringLiteral(": ") +
                         QString::fromStdString(one.why);
            }
            MessageBox(this,
                       QStringLiteral("次のファイルは日のファイルとして読めないため、書き出しませんでした:") +
                           names,
                       windowTitle(), MB_OK | MB_ICONWARNING);
        }
    }
}

void RangeOutputWindow::Print() {
    const std::optional<std::vector<RangeDay>> days = DaysToOutput();
    if (!days) {
        return;
    }
    // The dialog's own suggestion for a file is the working directory, which is the diary folder.
    const bool toFileOnly = QPrinterInfo::availablePrinterNames().isEmpty();
    // A PDF target with no name, or one inside the diary folder, gets the suggested home file; a
    // name the person chose elsewhere is kept from one print to the next.
    if ((toFileOnly || m_printer->outputFormat() == QPrinter::PdfFormat) &&
        (m_printer->outputFileName().isEmpty() || IsIn(m_printer->outputFileName(), m_host.directory))) {
        m_printer->setOutputFileName(SuggestedFile("pdf"));
    }
    bool accepted = false;
    if (PrintDialogHook()) {
        accepted = PrintDialogHook()(this, m_printer.get());
    } else {
        QPrintDialog dialog(m_printer.get(), this);
        dialog.setWindowTitle(QStringLiteral("印刷"));
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted) {
        return;
    }
    // A print to a file goes to a temporary file beside it first: a stopped or failed print
    // leaves no file, and an existing one of that name whole.
    const QString chosen =
        m_printer->outputFormat() == QPrinter::PdfFormat ? m_printer->outputFileName() : QString();
    std::optional<QTemporaryFile> part;
    if (!chosen.isEmpty()) {
        // QTemporaryFile replaces the XXXXXX with a unique name; creating it in the chosen folder
        // keeps the later rename within one file system.
        part.emplace(QFileInfo(chosen).absolutePath() + QStringLiteral("/.hiyomicho-print-XXXXXX.pdf"));
        if (!part->open()) {
            MessageBox(this, QStringLiteral("ファイルに書き込めません: ") + chosen, windowTitle(),
                       MB_OK | MB_ICONWARNING);
            return;
        }
        // Closed so the printer can write it by name; the file is still removed when `part` is
        // destroyed unless auto-remove is turned off.
        part->close();
        m_printer->setOutputFileName(part->fileName());
    }
    const bool finished = WithProgress([&](const DiaryLayout::Progress& progress) {
        // Options() is read while the form is disabled, so the options cannot change during the
        // print.
        RangePages pages(*days, Options());
        return pages.Print(*m_printer, progress);
    });
    if (chosen.isEmpty()) {
        return;
    }
    m_printer->setOutputFileName(chosen); // the next dialog suggests it again
    // rename replaces an existing file of that name in one step, and only once the print finished;
    // otherwise `part` deletes the temporary file when it goes out of scope.
    const bool written = finished && ::rename(QFile::encodeName(part->fileName()).constData(),
                                              QFile::encodeName(chosen).constData()) == 0;
    if (written) {
        part->setAutoRemove(false);
    } else if (!m_stopRequested) {
        MessageBox(this, QStringLiteral("ファイルに書き込めません: ") + chosen, windowTitle(),
                   MB_OK | MB_ICONWARNING);
    }
}

bool RangeOutputWindow::WithProgress(const std::function<bool(const DiaryLayout::Progress&)>& work) {
    // Reset before each run, so an earlier キャンセル cannot stop this one.
    m_stopRequested = false;
    SetBusy(true);
    QElapsedTimer clock;
    clock.start();
    const DiaryLayout::Progress progress = [&](int done, int total) {
        // The bar appears only once m_progressDelay has passed, checked at each progress call, so
        // short work never flashes it.
        if (m_progress->isHidden() && clock.elapsed() >= m_progressDelay.count()) {
            m_progress->show();
            m_cancel->show();
        }
        if (!m_progress->isHidden()) {
            // max(total, 1) avoids a 0-to-0 range, and the min keeps the value within it; for
            // example 5 of 0 shows as 0 of 1.
            m_progress->setRange(0, std::max(total, 1));
            m_progress->setValue(std::min(done, total));
        }
        // Keeps the window painted and lets キャンセル through, with everything else disabled.
        QCoreApplication::processEvents();
        return !m_stopRequested;
    };
    const bool finished = work(progress);
    // Hidden and re-enabled whatever the work returned, a stop included.
    m_progress->hide();
    m_cancel->hide();
    SetBusy(false);
    return finished;
}

void RangeOutputWindow::SetBusy(bool busy) {
    m_busy = busy;
    m_form->setEnabled(!busy);
    m_close->setEnabled(!busy);
    // Run comes back only when the range is still valid.
    m_run->setEnabled(!busy && RangeProblem().isEmpty());
    if (m_preview != nullptr) {
        // The preview takes no input while the work runs.
        m_preview->setEnabled(!busy);
    }
}
