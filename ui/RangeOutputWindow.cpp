#include "RangeOutputWindow.h"

#include "DiaryExport.h"
#include "MessageBox.h"
#include "TenYearLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

CivilDate CivilOf(QDate date) {
    return {date.year(), date.month(), date.day()};
}

RangeOutputWindow::SaveDialog& SaveDialogHook() {
    static RangeOutputWindow::SaveDialog hook;
    return hook;
}

struct FormatChoice {
    const char* label;
    DiaryExport::Format format;
    const char* extension;
    const char* filter;
};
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

    const QDate month = m_host.shownMonth.isValid() ? m_host.shownMonth : QDate::currentDate();
    const QDate first(month.year(), month.month(), 1);
    m_from = new QDateEdit(first, this);
    m_to = new QDateEdit(first.addMonths(1).addDays(-1), this);
    for (QDateEdit* field : {m_from, m_to}) {
        field->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        field->setCalendarPopup(true);
        field->setMinimumDate(QDate(1, 1, 1));
        field->setMaximumDate(QDate(9999, 12, 31));
    }
    m_from->setAccessibleName(QStringLiteral("開始日"));
    m_to->setAccessibleName(QStringLiteral("終了日"));
    m_paper = new QComboBox(this);
    m_paper->addItem(QStringLiteral("A4 (210 × 297 mm)"));
    m_paper->addItem(QStringLiteral("B5 (JIS, 182 × 257 mm)"));
    m_paper->addItem(QStringLiteral("A5 (148 × 210 mm)"));
    m_paper->setAccessibleName(QStringLiteral("用紙"));
    m_dayPerPage = new QCheckBox(QStringLiteral("1日ごとに新しいページ(&N)"), this);
    m_layout = new QComboBox(this);
    m_layout->addItem(QStringLiteral("日付順"));
    m_layout->addItem(QStringLiteral("十年日記 (1日1ページ、範囲の最後の十年)"));
    m_layout->setAccessibleName(QStringLiteral("組み方"));
    m_summary = new QLabel(this);

    m_form = new QWidget(this);
    auto* form = new QFormLayout(m_form);
    form->addRow(QStringLiteral("開始日(&F):"), m_from);
    form->addRow(QStringLiteral("終了日(&T):"), m_to);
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
    if (print) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_preview = new QPrintPreviewWidget(m_printer.get(), this);
        m_preview->setAccessibleName(QStringLiteral("プレビュー"));
        m_preview->setMinimumSize(420, 440);
        connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
                [this](QPrinter* p) { PaintPreview(p); });
        column->addWidget(m_preview, 1);
        resize(560, 760);
    }
    column->addLayout(buttons);

    connect(m_from, &QDateEdit::dateChanged, this, [this] { RangeChanged(); });
    connect(m_to, &QDateEdit::dateChanged, this, [this] { RangeChanged(); });
    connect(m_paper, &QComboBox::currentIndexChanged, this, [this] { RangeChanged(); });
    connect(m_dayPerPage, &QCheckBox::toggled, this, [this] { RangeChanged(); });
    connect(m_layout, &QComboBox::currentIndexChanged, this, [this] { RangeChanged(); });
    if (m_format != nullptr) {
        connect(m_format, &QComboBox::currentIndexChanged, this, [this] { RangeChanged(); });
    }
    connect(m_run, &QPushButton::clicked, this, [this] { Run(); });
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_stopRequested = true; });
    RangeChanged();
}

RangeOutputWindow::~RangeOutputWindow() = default;

void RangeOutputWindow::SetSaveDialogHook(SaveDialog hook) {
    SaveDialogHook() = std::move(hook);
}

void RangeOutputWindow::Present() {
    show();
    raise();
    activateWindow();
    m_from->setFocus(Qt::OtherFocusReason);
}

void RangeOutputWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes, as it closes the search window; while work runs, it stops the work.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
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
    return m_format == nullptr ||
           kFormats[std::max(0, m_format->currentIndex())].format == DiaryExport::Format::Pdf;
}

DiaryLayout::Options RangeOutputWindow::Options() const {
    static constexpr DiaryLayout::Paper kPapers[] = {DiaryLayout::Paper::A4, DiaryLayout::Paper::JisB5,
                                                     DiaryLayout::Paper::A5};
    DiaryLayout::Options options;
    options.paper = kPapers[std::clamp(m_paper->currentIndex(), 0, 2)];
    options.dayPerPage = m_dayPerPage->isChecked();
    if (TenYearOffered() && m_layout->currentIndex() == 1) {
        options.tenYears = TenYearLayout::YearsOf(CivilOf(m_from->date()), CivilOf(m_to->date()));
    }
    return options;
}

std::optional<std::vector<RangeDay>> RangeOutputWindow::ReadDays() {
    try {
        return DaysInRange(m_host.directory, CivilOf(m_from->date()), CivilOf(m_to->date()),
                           RangeOrder::OldestFirst, m_host.editedDay ? m_host.editedDay() : std::nullopt);
    } catch (const UnreadableDayFile& e) {
        MessageBox(this, QStringLiteral("日のファイルを読めません: ") + QString::fromStdString(e.Name()),
                   windowTitle(), MB_OK | MB_ICONWARNING);
        return std::nullopt;
    }
}

void RangeOutputWindow::RangeChanged() {
    // The 十年日記 is a page of paper: print and PDF only.
    m_layout->setEnabled(TenYearOffered());
    m_dayPerPage->setEnabled(!Options().tenYears);
    const bool ordered = m_from->date() <= m_to->date();
    m_summary->setText(ordered ? QString() : QStringLiteral("開始日が終了日より後です"));
    m_run->setEnabled(ordered && !m_busy);
    if (m_preview != nullptr) {
        m_printer->setPageSize(DiaryLayout::PageSizeOf(Options().paper));
        m_printer->setPageMargins(DiaryLayout::PageMarginsMillimetres(), QPageLayout::Millimeter);
        m_preview->updatePreview();
    }
}

void RangeOutputWindow::PaintPreview(QPrinter* printer) {
    if (m_from->date() > m_to->date()) {
        return;
    }
    try {
        const std::vector<RangeDay> days =
            DaysInRange(m_host.directory, CivilOf(m_from->date()), CivilOf(m_to->date()),
                        RangeOrder::OldestFirst, m_host.editedDay ? m_host.editedDay() : std::nullopt);
        m_summary->setText(QStringLiteral("%1日分").arg(days.size()));
        const std::unique_ptr<QTextDocument> document = DiaryLayout::LayOut(days, Options());
        DiaryLayout::PaintPages(*document, *printer);
    } catch (const UnreadableDayFile& e) {
        m_summary->setText(QStringLiteral("日のファイルを読めません: ") + QString::fromStdString(e.Name()));
    }
}

void RangeOutputWindow::Run() {
    if (m_busy || m_from->date() > m_to->date()) {
        return;
    }
    if (m_mode == Mode::Print) {
        Print();
    } else {
        Export();
    }
}

void RangeOutputWindow::Export() {
    const FormatChoice& choice = kFormats[std::max(0, m_format->currentIndex())];
    const QString suggested = QDir::home().filePath(
        QStringLiteral("hiyomicho-%1-%2.%3")
            .arg(m_from->date().toString(QStringLiteral("yyyyMMdd")),
                 m_to->date().toString(QStringLiteral("yyyyMMdd")), QString::fromUtf8(choice.extension)));
    const QString filter = QString::fromUtf8(choice.filter);
    const QString file = SaveDialogHook()
                             ? SaveDialogHook()(this, suggested, filter)
                             : QFileDialog::getSaveFileName(this, windowTitle(), suggested, filter);
    if (file.isEmpty()) {
        return;
    }
    const std::string path = file.toStdString();
    if (!DiaryExport::MayWrite(path)) {
        MessageBox(this, QStringLiteral("ファイルに書き込めません: ") + file, windowTitle(),
                   MB_OK | MB_ICONWARNING);
        return;
    }
    const std::optional<std::vector<RangeDay>> days = ReadDays();
    if (!days) {
        return;
    }
    DiaryExport::Result result = DiaryExport::Result::Failed;
    WithProgress([&](const DiaryLayout::Progress& progress) {
        result = DiaryExport::Write(path, choice.format, *days, Options(), progress);
        return result != DiaryExport::Result::Stopped;
    });
    if (result == DiaryExport::Result::Failed) {
        MessageBox(this, QStringLiteral("ファイルに書き込めません: ") + file, windowTitle(),
                   MB_OK | MB_ICONWARNING);
    }
}

void RangeOutputWindow::Print() {
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const std::optional<std::vector<RangeDay>> days = ReadDays();
    if (!days) {
        return;
    }
    WithProgress([&](const DiaryLayout::Progress& progress) {
        const auto layoutProgress = [&](int done, int total) { return progress(done, total * 5); };
        const std::unique_ptr<QTextDocument> document = DiaryLayout::LayOut(*days, Options(), layoutProgress);
        if (!document) {
            return false;
        }
        const auto pageProgress = [&](int done, int total) { return progress(total + done * 4, total * 5); };
        return DiaryLayout::PaintPages(*document, *m_printer, pageProgress);
    });
}

bool RangeOutputWindow::WithProgress(const std::function<bool(const DiaryLayout::Progress&)>& work) {
    m_stopRequested = false;
    SetBusy(true);
    QElapsedTimer clock;
    clock.start();
    const DiaryLayout::Progress progress = [&](int done, int total) {
        if (m_progress->isHidden() && clock.elapsed() >= m_progressDelay.count()) {
            m_progress->show();
            m_cancel->show();
        }
        if (!m_progress->isHidden()) {
            m_progress->setRange(0, std::max(total, 1));
            m_progress->setValue(std::min(done, total));
        }
        // Keeps the window painted and lets キャンセル through, with everything else disabled.
        QCoreApplication::processEvents();
        return !m_stopRequested;
    };
    const bool finished = work(progress);
    m_progress->hide();
    m_cancel->hide();
    SetBusy(false);
    return finished;
}

void RangeOutputWindow::SetBusy(bool busy) {
    m_busy = busy;
    m_form->setEnabled(!busy);
    m_close->setEnabled(!busy);
    m_run->setEnabled(!busy && m_from->date() <= m_to->date());
    if (m_preview != nullptr) {
        m_preview->setEnabled(!busy);
    }
}
