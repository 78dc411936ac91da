// Picking a day in the diary window: the time from the pick (a key press that moves the calendar's
// selection, which is an explicit pick) until the text box holds the day's text and both panel
// labels show its figures, for day files of 1 MB and 10 MB, against reading the same bytes from the
// same file into a fresh buffer (open, read, close).
//
// Two neighbouring days hold texts of different sizes and the picks go back and forth between them,
// so every pick changes the size label; a file is added before each pick so that the count label
// must change too. 1,000 other day files lie in the folder. Painting is not timed.
#include "CDiaryDlg.h"
#include "CMonthCalCtrl.h"
#include "CWnd.h"
#include "DiaryBench.h"
#include "InfoPanel.h"
#include "MonthCalendar.h"
#include "resource.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QTableView>

#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr int kPicks = 12;
constexpr int kOtherFiles = 1000;

QString Label(CDialog& window, int id) {
    CWnd* label = window.GetDlgItem(id);
    return label != nullptr ? label->GetWindowText() : QString();
}

// The calendar's day grid, which takes the arrow keys.
QWidget* DayGrid(CDialog& diary) {
    QWidget* calendar = diary.GetDlgItem(IDC_CALENDAR)->GetSafeHwnd();
    auto* widget = calendar->findChild<QCalendarWidget*>();
    return widget != nullptr ? widget->findChild<QTableView*>() : nullptr;
}

std::string ReadWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

struct Figures {
    double pick = 0;
    double read = 0;
    bool ok = true;
};

Figures Measure(const bench::ScratchFolder& folder, std::size_t size) {
    // Today and tomorrow: size and size + 1 bytes.
    folder.write("300615.txt", bench::DiaryText(size));
    folder.write("300616.txt", bench::DiaryText(size + 1));
    bench::UseFolder(folder);
    Figures f;
    std::vector<double> picks, reads;

    CDiaryDlg diary;
    AfxGetApp()->m_pMainWnd = &diary;
    bench::RunModal(diary, [&] {
        QWidget* grid = DayGrid(diary);
        if (grid == nullptr) {
            f.ok = false;
            return;
        }
        grid->setFocus();
        bench::Pump(50);
        for (int k = 0; k < kPicks; ++k) {
            const bool forward = k % 2 == 0; // to tomorrow, then back to today
            const std::string extra = "extra" + std::to_string(k) + ".txt";
            folder.write(extra, {});
            const QString sizeLabel = QString::fromStdString(InfoPanel::SizeLabel(forward ? size + 1 : size));
            const QString countLabel = QString::fromStdString(InfoPanel::CountLabel(kOtherFiles + 2 + k + 1));
            QKeyEvent press(QEvent::KeyPress, forward ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
            const auto start = bench::Stopwatch::now();
            QApplication::sendEvent(grid, &press);
            const bool shown = bench::PumpUntil(
                [&] {
                    return Label(diary, IDC_SIZE_LABEL) == sizeLabel &&
                           Label(diary, IDC_COUNT_LABEL) == countLabel;
                },
                20000);
            const auto end = bench::Stopwatch::now();
            if (!shown) {
                std::fprintf(stderr, "pick not shown: %s / %s\n", qPrintable(Label(diary, IDC_SIZE_LABEL)),
                             qPrintable(Label(diary, IDC_COUNT_LABEL)));
                f.ok = false;
                return;
            }
            picks.push_back(bench::Millis(end - start));
            QApplication::processEvents(); // the repaint, untimed
        }
    });
    AfxGetApp()->m_pMainWnd = nullptr;

    for (int k = 0; k < kPicks; ++k) {
        const auto start = bench::Stopwatch::now();
        const std::string bytes = ReadWhole(folder.file(k % 2 == 0 ? "300616.txt" : "300615.txt"));
        const auto end = bench::Stopwatch::now();
        if (bytes.size() < size)
            f.ok = false;
        reads.push_back(bench::Millis(end - start));
    }
    for (int k = 0; k < kPicks; ++k)
        folder.remove("extra" + std::to_string(k) + ".txt");
    for (const char* name : {"300615.txt", "300616.txt", "hiyomicho.ini"})
        folder.remove(name);
    f.pick = bench::Median(picks);
    f.read = bench::Median(reads);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    bench::DiaryProgram program(argc, argv);

    bench::ScratchFolder folder;
    bench::MakeDayFiles(folder, kOtherFiles);
    std::printf("day pick: median of %d picks; baseline = reading the same file into a fresh buffer\n",
                kPicks);
    std::printf("%6s %12s %12s %8s\n", "text", "pick ms", "read ms", "ratio");
    bool allOk = true;
    for (std::size_t size : {std::size_t{1} << 20, std::size_t{10} << 20}) {
        const Figures f = Measure(folder, size);
        allOk = allOk && f.ok;
        std::printf("%6s %12.3f %12.3f %8.1f%s\n", size == (1u << 20) ? "1MB" : "10MB", f.pick, f.read,
                    f.read > 0 ? f.pick / f.read : 0.0, f.ok ? "" : "  (FAILED)");
        std::fflush(stdout);
    }
    std::filesystem::current_path("/");
    return allOk ? 0 : 1;
}
