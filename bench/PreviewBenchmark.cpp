// The print window's preview over ten years (3,650 days of 1 KB of Japanese text), as a person
// uses it: the window opens on January 2017, the end date is typed key by key as 2026/12/31 (a
// key every 120 ms), then 1日ごとに新しいページ is ticked. Measured:
//   - the longest stall of the window's event loop while that goes on (a 1 ms timer's longest gap);
//   - the time from the last change to the first pages shown (laid out from the range's first days
//     while the rest is), and to the first page of the whole (painted on the preview's thread and
//     drawn in the window);
//   - the peak memory (VmHWM) after the same document's first two pages laid out alone (three days)
//     and after the ten years, in one process, in that order.
#include "DateField.h"
#include "DiaryBench.h"
#include "PreviewPager.h"
#include "RangeOutputWindow.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>

#include <fstream>

namespace {

long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Runs the event loop until `done` or `limit`, the longest gap between two ticks of a 1 ms timer
// meanwhile in `stall`.
void RunUntil(const std::function<bool()>& done, double& stall,
              std::chrono::seconds limit = std::chrono::seconds(600)) {
    auto last = bench::Stopwatch::now();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = bench::Stopwatch::now();
        stall = std::max(stall, bench::Millis(now - last));
        last = now;
    });
    ticker.start(1);
    const auto end = bench::Stopwatch::now() + limit;
    while (!done() && bench::Stopwatch::now() < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void Type(QLineEdit* field, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::DiaryProgram program(argc, argv);
    bench::ScratchFolder folder;
    const std::string text = bench::DiaryText(1024);
    int days = 0;
    for (QDate day(2017, 1, 1); days < 3650; day = day.addDays(1), ++days)
        folder.write(day.toString(QStringLiteral("yyMMdd")).toStdString() + ".txt", text);

    // The first two pages alone: the window on 2017/01/01 to 2017/01/03.
    double stall = 0;
    {
        RangeOutputWindow small(nullptr, RangeOutputWindow::Mode::Print,
                                {folder.path(), {}, QDate(2017, 1, 1), {}});
        small.toField()->setDate(QDate(2017, 1, 3));
        small.Present();
        small.preview()->Flush();
        RunUntil([&] { return !small.preview()->busy() && small.preview()->paintedPages() > 0; }, stall);
        std::printf("two pages alone: %d pages, peak memory %ld MB\n", small.preview()->pageCount(),
                    PeakKilobytes() / 1024);
    }

    RangeOutputWindow window(nullptr, RangeOutputWindow::Mode::Print,
                             {folder.path(), {}, QDate(2017, 1, 1), {}});
    window.resize(560, 700);
    window.Present();
    PreviewPager* preview = window.preview();
    QLineEdit* to = window.toField()->lineEdit();
    const QString typed = QStringLiteral("2026/12/31");
    int next = -1; // -1: select the field's text; then each key; then the box
    bool changed = false;
    bench::Stopwatch::time_point lastChange;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (next < 0) {
            to->setFocus();
            to->selectAll();
        } else if (next < typed.size()) {
            Type(to, typed.mid(next, 1));
        } else {
            window.dayPerPageField()->setChecked(true);
            person.stop();
            changed = true;
        }
        lastChange = bench::Stopwatch::now();
        ++next;
    });
    // The first pages of the last range, shown while the rest is laid out.
    double firstPages = -1;
    preview->onFirstPages = [&] {
        if (changed && firstPages < 0) {
            firstPages = bench::Millis(bench::Stopwatch::now() - lastChange);
        }
    };
    stall = 0;
    person.start(120);
    RunUntil([&] { return changed && !preview->busy() && preview->paintedPages() > 0; }, stall);
    const double firstPage = bench::Millis(bench::Stopwatch::now() - lastChange);
    std::printf("ten years (%s to %s, one day a page): %d days, %d pages\n",
                qPrintable(window.fromField()->text()), qPrintable(window.toField()->text()),
                preview->dayCount(), preview->pageCount());
    std::printf("longest event-loop stall while typing and ticking: %.1f ms\n", stall);
    std::printf("first pages shown %.0f ms after the last change (the range's first part)\n", firstPages);
    std::printf("the whole laid out and its first page shown %.0f ms after the last change\n", firstPage);
    std::printf("peak memory after ten years: %ld MB\n", PeakKilobytes() / 1024);

    // Scrolling through it: the pages in view only.
    stall = 0;
    QWidget* view = preview->pageView();
    view->setFocus();
    for (int i = 0; i < 40; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &down);
        // A person reads for a moment; the page comes from the preview's thread meanwhile.
        const auto until = bench::Stopwatch::now() + std::chrono::milliseconds(150);
        RunUntil([&] { return bench::Stopwatch::now() >= until; }, stall, std::chrono::seconds(10));
    }
    std::printf(
        "40 Page Down (to page %d): longest stall %.1f ms, pages kept painted %d, peak memory %ld MB\n",
        preview->currentPage(), stall, preview->paintedPages(), PeakKilobytes() / 1024);

    // To the middle and the end: a part not kept is laid out again on the preview's thread.
    auto* area = static_cast<QAbstractScrollArea*>(view);
    for (const double at : {0.5, 1.0}) {
        stall = 0;
        const auto start = bench::Stopwatch::now();
        area->verticalScrollBar()->setValue(static_cast<int>(area->verticalScrollBar()->maximum() * at));
        const int page = preview->currentPage() - 1;
        RunUntil([&] { return !preview->pageImage(page).isNull(); }, stall, std::chrono::seconds(60));
        std::printf("to page %d: shown after %.0f ms, longest stall %.1f ms, peak memory %ld MB\n", page + 1,
                    bench::Millis(bench::Stopwatch::now() - start), stall, PeakKilobytes() / 1024);
    }
    return 0;
}
