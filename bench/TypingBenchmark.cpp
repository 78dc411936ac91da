// Typing in the diary window: the time from a key press in the text box until both panel labels
// show the new figures, with 1,000 / 10,000 / 100,000 day files and a text of 10 KB / 1 MB / 10 MB,
// against the machine's limit measured beside it in the same run: a bare directory scan of the same
// folder plus a count of the same text's bytes by the store's codec over one contiguous buffer.
//
// The real path runs: a CDiaryDlg on the off-screen platform with its day file loaded at start, a
// QKeyEvent sent to the text box, the box's change report, the window's panel refresh (the whole
// text measured, the whole directory listed) and the two labels set. Before each key a file is
// added to the folder, so that the count label must change as well; the clock stops when both
// labels show what they must. Painting is not timed: it happens after the labels are set.
#include "CDiaryDlg.h"
#include "CWnd.h"
#include "DiaryBench.h"
#include "InfoPanel.h"
#include "resource.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <cstdio>
#include <string_view>

namespace {

// Keys per case; more when profiling one case.
int kKeys = 25;
const char* const kTodayFile = "300615.txt";

struct Figures {
    double typing = 0;
    double limit = 0;
    double scan = 0;
    double count = 0;
    double editor = 0;
    double repaint = 0;
    bool ok = true;
};

// For information: the same key in a bare QPlainTextEdit holding the same text, with nothing
// connected to it; what Qt's editor itself spends on inserting a character.
double BareEditorKey(const std::u16string& units) {
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.resize(444, 420);
    edit.show();
    edit.setPlainText(QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())));
    edit.setFocus();
    bench::Pump(50);
    return bench::MedianKeyPress(edit, kKeys);
}

QString Label(CDialog& window, int id) {
    CWnd* label = window.GetDlgItem(id);
    return label != nullptr ? label->GetWindowText() : QString();
}

// `oneLine`: the text is a single line without a break (Japanese characters), typed into near its
// start; the repaint after each key is timed too, since for such a line it costs as much as the key.
Figures Measure(const bench::ScratchFolder& folder, int files, std::size_t size, bool oneLine = false) {
    std::string text = bench::DiaryText(size);
    if (oneLine) {
        text.clear();
        while (text.size() + 2 <= size)
            text += "\x93\xfa"; // 日
        text.resize(size, 'x');
    }
    folder.write(kTodayFile, text);
    bench::UseFolder(folder);
    Figures f;
    std::vector<double> typing, scan, count, repaint;

    CDiaryDlg diary;
    AfxGetApp()->m_pMainWnd = &diary;
    bench::RunModal(diary, [&] {
        auto* body = qobject_cast<QPlainTextEdit*>(diary.GetDlgItem(IDC_BODY)->GetSafeHwnd());
        if (body == nullptr) {
            f.ok = false;
            return;
        }
        body->setFocus();
        // Type in the middle of the text, as a person adding to an earlier line does.
        QTextCursor caret(body->document()->findBlockByNumber(body->document()->blockCount() / 2));
        caret.movePosition(oneLine ? QTextCursor::NextCharacter : QTextCursor::EndOfBlock);
        body->setTextCursor(caret);
        bench::Pump(50);
        for (int k = 0; k < kKeys; ++k) {
            const std::string extra = "extra" + std::to_string(k) + ".txt";
            folder.write(extra, {});
            const QString sizeLabel = QString::fromStdString(InfoPanel::SizeLabel(size + k + 1));
            // the day files, today's file and the extra files so far
            const QString countLabel = QString::fromStdString(InfoPanel::CountLabel(files + 1 + k + 1));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            const auto start = bench::Stopwatch::now();
            QApplication::sendEvent(body, &press);
            const bool shown = bench::PumpUntil(
                [&] {
                    return Label(diary, IDC_SIZE_LABEL) == sizeLabel &&
                           Label(diary, IDC_COUNT_LABEL) == countLabel;
                },
                10000);
            const auto end = bench::Stopwatch::now();
            QApplication::sendEvent(body, &release);
            if (!shown) {
                std::fprintf(stderr, "labels not updated: %s / %s\n",
                             qPrintable(Label(diary, IDC_SIZE_LABEL)),
                             qPrintable(Label(diary, IDC_COUNT_LABEL)));
                f.ok = false;
                return;
            }
            typing.push_back(bench::Millis(end - start));
            const auto painting = bench::Stopwatch::now();
            QApplication::processEvents(); // the repaint, timed apart
            repaint.push_back(bench::Millis(bench::Stopwatch::now() - painting));
        }
    });
    AfxGetApp()->m_pMainWnd = nullptr;

    // The limit, on the same folder (now holding the extra files too) and the same text.
    const std::u16string units = TextCodec::Decode(text);
    for (int k = 0; k < kKeys; ++k) {
        const auto start = bench::Stopwatch::now();
        volatile std::size_t entries = bench::BareDirectoryScan(folder.path());
        const auto middle = bench::Stopwatch::now();
        volatile std::size_t bytes = TextCodec::EncodedLength(units);
        const auto end = bench::Stopwatch::now();
        (void)entries;
        (void)bytes;
        scan.push_back(bench::Millis(middle - start));
        count.push_back(bench::Millis(end - middle));
    }
    for (int k = 0; k < kKeys; ++k)
        folder.remove("extra" + std::to_string(k) + ".txt");
    folder.remove(kTodayFile);
    folder.remove("hiyomicho.ini");

    f.typing = bench::Median(typing);
    f.scan = bench::Median(scan);
    f.count = bench::Median(count);
    f.limit = f.scan + f.count;
    f.repaint = bench::Median(repaint);
    f.editor = BareEditorKey(units);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    bench::DiaryProgram program(argc, argv);

    // Optional: one number of files and one size (10KB, 1MB or 10MB), e.g. to profile one case.
    const int onlyFiles = argc > 1 ? std::atoi(argv[1]) : 0;
    const std::string onlySize = argc > 2 ? argv[2] : "";
    if (argc > 3)
        kKeys = std::atoi(argv[3]);
    std::printf("typing: median of %d keys; limit = bare directory scan + byte count of the same text\n",
                kKeys);
    std::printf("%8s %6s %12s %12s %10s %10s %7s %12s\n", "files", "text", "typing ms", "limit ms", "scan ms",
                "count ms", "ratio", "editor ms");
    bool allOk = true;
    for (int files : {1000, 10000, 100000}) {
        if (onlyFiles != 0 && files != onlyFiles)
            continue;
        bench::ScratchFolder folder;
        bench::MakeDayFiles(folder, files);
        for (std::size_t size : {std::size_t{10} << 10, std::size_t{1} << 20, std::size_t{10} << 20}) {
            const char* sizeName = size == (10u << 10) ? "10KB" : size == (1u << 20) ? "1MB" : "10MB";
            if (!onlySize.empty() && onlySize != sizeName)
                continue;
            const Figures f = Measure(folder, files, size);
            allOk = allOk && f.ok;
            std::printf("%8d %6s %12.3f %12.3f %10.3f %10.3f %7.2f %12.3f%s\n", files, sizeName, f.typing,
                        f.limit, f.scan, f.count, f.limit > 0 ? f.typing / f.limit : 0.0, f.editor,
                        f.ok ? "" : "  (FAILED)");
            std::fflush(stdout);
        }
        std::filesystem::current_path("/");
    }
    if (onlySize.empty() || onlySize == "2MBline") {
        // A line of 2 MB without a break: Qt lays the whole paragraph out again at every change.
        bench::ScratchFolder folder;
        bench::MakeDayFiles(folder, 1000);
        kKeys = argc > 3 ? kKeys : 5;
        const Figures f = Measure(folder, 1000, std::size_t{2} << 20, true);
        allOk = allOk && f.ok;
        std::printf("one line of 2 MB, 1000 files: key %.1f ms, then its repaint %.1f ms (limit %.3f ms)%s\n",
                    f.typing, f.repaint, f.limit, f.ok ? "" : "  (FAILED)");
        std::filesystem::current_path("/");
    }
    return allOk ? 0 : 1;
}
