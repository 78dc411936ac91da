// The recovery file's cost on the UI thread while typing, for texts of 10 KB / 1 MB / 10 MB:
//  - per key: a key press into the text box with the recovery keeper watching it, beside the same
//    key without it (the keeper only notes the change);
//  - per period (at most one every half second while typing goes on): the keeper's work on the UI
//    thread, the copy of the text handed to the writer's thread;
//  - beside them, a plain encode of the same text (what writing it from the UI thread would cost
//    before any disk work), and for information the writer thread's whole job (encode, compare,
//    temporary file, fsync, rename).
#include "BodyEdit.h"
#include "DiaryBench.h"
#include "PlatformSetup.h"
#include "RecoveryFile.h"
#include "RecoveryKeeper.h"

#include <QKeyEvent>
#include <QTextDocument>

#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>

namespace {

int kRounds = 25;

// CPU time of the calling thread: on a shared machine the wall clock also counts the time other
// threads and processes held the core.
double ThreadCpuMillis() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

struct Figures {
    double keyWith = 0, keyWithout = 0, period = 0, periodCpu = 0, encode = 0, job = 0;
};

Figures Measure(std::size_t size) {
    const std::string text = bench::DiaryText(size);
    bench::ScratchFolder folder;
    Figures f;

    BodyEdit bare;
    bare.resize(444, 420);
    bare.show();
    bare.setBytes(text);
    bare.setFocus();
    bench::Pump(50);
    f.keyWithout = bench::MedianKeyPress(bare, kRounds);

    BodyEdit body;
    body.resize(444, 420);
    body.show();
    body.setBytes(text);
    body.setFocus();
    RecoveryKeeper keeper(folder.path(), body); // the folder stands for the recovery place
    keeper.SetSaved("300615", text);
    bench::Pump(50);
    f.keyWith = bench::MedianKeyPress(body, kRounds);

    std::vector<double> period, periodCpu, encode, job;
    for (int k = 0; k < kRounds; ++k) {
        QTextCursor(body.document()).insertText(QStringLiteral("b")); // a change to be kept
        const double cpu = ThreadCpuMillis();
        const auto start = bench::Stopwatch::now();
        keeper.WriteNow();
        period.push_back(bench::Millis(bench::Stopwatch::now() - start));
        periodCpu.push_back(ThreadCpuMillis() - cpu);
        // The writer's thread runs alone before the next round, as it does between two periods.
        std::this_thread::sleep_for(std::chrono::milliseconds(size > (2u << 20) ? 400 : 100));

        const QString raw = body.document()->toRawText();
        const auto encodeStart = bench::Stopwatch::now();
        volatile std::size_t encoded = TextCodec::Encode(View(raw)).size();
        encode.push_back(bench::Millis(bench::Stopwatch::now() - encodeStart));
        (void)encoded;
    }
    RecoveryFile file(folder.path());
    const QString raw = body.document()->toRawText();
    for (int k = 0; k < kRounds; ++k) {
        const auto start = bench::Stopwatch::now();
        const std::string bytes = TextCodec::Encode(View(raw));
        volatile bool same = bytes == text;
        file.Write("300615", bytes);
        job.push_back(bench::Millis(bench::Stopwatch::now() - start));
        (void)same;
    }
    file.Remove();
    keeper.Finish(text); // matches nothing written since: the file goes
    f.period = bench::Median(period);
    f.periodCpu = bench::Median(periodCpu);
    f.encode = bench::Median(encode);
    f.job = bench::Median(job);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    SetUpPlatform(qtApp);
    if (argc > 1)
        kRounds = std::atoi(argv[1]);
    std::printf("recovery file, UI thread: median of %d (ms)\n", kRounds);
    std::printf("%6s %12s %12s %12s %12s %12s %14s\n", "text", "key+keeper", "key alone", "period",
                "period CPU", "plain encode", "writer job");
    for (const std::size_t size : {std::size_t{10} << 10, std::size_t{1} << 20, std::size_t{10} << 20}) {
        const char* name = size == (10u << 10) ? "10KB" : size == (1u << 20) ? "1MB" : "10MB";
        const Figures f = Measure(size);
        std::printf("%6s %12.3f %12.3f %12.3f %12.3f %12.3f %14.3f\n", name, f.keyWith, f.keyWithout,
                    f.period, f.periodCpu, f.encode, f.job);
        std::fflush(stdout);
    }
    return 0;
}
