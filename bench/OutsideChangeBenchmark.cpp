// Another program replacing the shown day's file: the time from the rename of its new 1 MB file over
// the day file until the text box holds the new text and the size label shows its size, with the
// text box unedited. The two texts differ in their last bytes only and alternate, so every change
// is a real one. 1,000 other day files lie in the folder. Painting is not timed.
#include "CDiaryDlg.h"
#include "CWnd.h"
#include "DiaryBench.h"
#include "InfoPanel.h"
#include "resource.h"

#include <cstdio>

namespace {

constexpr int kChanges = 20;
constexpr double kTargetMs = 100;

QString Label(CDialog& window, int id) {
    CWnd* label = window.GetDlgItem(id);
    return label != nullptr ? label->GetWindowText() : QString();
}

} // namespace

int main(int argc, char** argv) {
    bench::DiaryProgram program(argc, argv);

    bench::ScratchFolder folder;
    bench::MakeDayFiles(folder, 1000);
    const std::size_t size = std::size_t{1} << 20;
    const std::string texts[] = {bench::DiaryText(size), bench::DiaryText(size) + "x"};
    folder.write("300615.txt", texts[0]);
    bench::UseFolder(folder);

    std::vector<double> shown;
    bool ok = true;
    CDiaryDlg diary;
    AfxGetApp()->m_pMainWnd = &diary;
    bench::RunModal(diary, [&] {
        bench::Pump(50);
        for (int k = 1; k <= kChanges && ok; ++k) {
            const std::string& text = texts[k % 2];
            const QString sizeLabel = QString::fromStdString(InfoPanel::SizeLabel(text.size()));
            folder.write(".incoming.tmp", text); // written before the clock starts, as a sync tool does
            const auto start = bench::Stopwatch::now();
            ::rename(folder.file(".incoming.tmp").c_str(), folder.file("300615.txt").c_str());
            ok = bench::PumpUntil([&] { return Label(diary, IDC_SIZE_LABEL) == sizeLabel; }, 20000);
            const auto end = bench::Stopwatch::now();
            if (!ok) {
                std::fprintf(stderr, "change not shown: %s\n", qPrintable(Label(diary, IDC_SIZE_LABEL)));
                break;
            }
            shown.push_back(bench::Millis(end - start));
            QApplication::processEvents(); // the repaint, untimed
        }
    });
    AfxGetApp()->m_pMainWnd = nullptr;
    std::filesystem::current_path("/");

    std::sort(shown.begin(), shown.end());
    const double median = bench::Median(shown);
    const double slowest = shown.empty() ? 0 : shown.back();
    std::printf(
        "outside change of a 1 MB day file, %d renames: median %.1f ms, slowest %.1f ms (target %.0f ms)%s\n",
        kChanges, median, slowest, kTargetMs, ok ? "" : "  (FAILED)");
    return ok ? 0 : 1;
}
