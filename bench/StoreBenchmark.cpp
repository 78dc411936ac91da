// The store's hot paths against the bare system calls they stand on, measured in one run on one
// machine, with the ratios printed at the end:
//   - counting day files (runs at every keystroke) against a bare readdir loop;
//   - decoding and encoding 50 MB of Japanese text against bare iconv;
//   - loading and saving a 50 MB day file against plain read() and write().
#include "DayFileStore.h"
#include "InfoPanel.h"
#include "LargeBuffer.h"
#include "TextCodec.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <iconv.h>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kTextBytes = 50u << 20;

// Scratch directory for the whole run, removed at the end.
const std::string& ScratchDirectory() {
    static const std::string path = [] {
        const char* base = std::getenv("HIYOMICHO_BENCH_DIR");
        std::string pattern = std::string(base ? base : "/tmp") + "/hiyomicho-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        return pattern;
    }();
    return path;
}

// A directory of `entries` names as a diary's directory holds them: mostly day files, some other
// files and a few directories.
std::string DiaryDirectory(int entries) {
    const std::string dir = ScratchDirectory() + "/entries-" + std::to_string(entries);
    if (std::filesystem::exists(dir))
        return dir;
    std::filesystem::create_directory(dir);
    for (int i = 0; i < entries; ++i) {
        const std::string name = dir + "/" + std::to_string(100000 + i) + (i % 10 == 9 ? ".dat" : ".txt");
        if (i % 100 == 50) {
            std::filesystem::create_directory(name);
            continue;
        }
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create " + name);
        ::close(fd);
    }
    return dir;
}

void BM_CountDayFiles(benchmark::State& state) {
    const std::string dir = DiaryDirectory(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(InfoPanel::CountDayFiles(dir));
}

// The floor: listing the directory and touching each name, nothing else.
void BM_BareReaddir(benchmark::State& state) {
    const std::string dir = DiaryDirectory(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t entries = 0;
        DIR* d = ::opendir(dir.c_str());
        while (const dirent* e = ::readdir(d))
            entries += e->d_name[0] != 0;
        ::closedir(d);
        benchmark::DoNotOptimize(entries);
    }
}

// 50 MB of Japanese diary text in code page 932, CR LF line breaks.
const std::string& JapaneseBytes() {
    static const std::string bytes = [] {
        // "今日は晴れ。ひよみ帳に日記をつける。カタカナとＡＢＣ、ﾊﾝｶｸもある。" + CR LF, in code page 932.
        const std::string line = "\x8d\xa1\x93\xfa\x82\xcd\x90\xb0\x82\xea\x81\x42\x82\xd0\x82\xe6\x82\xdd"
                                 "\x92\xa0\x82\xc9\x93\xfa\x8b\x4c\x82\xf0\x82\xc2\x82\xaf\x82\xe9\x81\x42"
                                 "\x83\x4a\x83\x5e\x83\x4a\x83\x69\x82\xc6\x82\x60\x82\x61\x82\x62\x81\x41"
                                 "\xca\xdd\xb6\xb8\x82\xe0\x82\xa0\x82\xe9\x81\x42 2011\r\n";
        std::string s;
        s.reserve(kTextBytes + line.size());
        while (s.size() + line.size() <= kTextBytes)
            s += line;
        return s;
    }();
    return bytes;
}

const std::u16string& JapaneseText() {
    static const std::u16string text = TextCodec::Decode(JapaneseBytes());
    return text;
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv_open failed");
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    std::size_t Convert(const void* in, std::size_t inSize, void* out, std::size_t outSize) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(static_cast<const char*>(in));
        char* outPtr = static_cast<char*>(out);
        std::size_t outLeft = outSize;
        if (iconv(m_cd, &inPtr, &inSize, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            throw std::runtime_error("iconv failed");
        return outSize - outLeft;
    }

private:
    iconv_t m_cd;
};

void BM_Decode(benchmark::State& state) {
    const std::string& bytes = JapaneseBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextCodec::Decode(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Bare iconv into a buffer allocated once outside the loop (iconv's best case).
void BM_IconvDecode(benchmark::State& state) {
    const std::string& bytes = JapaneseBytes();
    Iconv cd("UTF-16LE", "CP932");
    std::vector<char> out(bytes.size() * 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(cd.Convert(bytes.data(), bytes.size(), out.data(), out.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_Encode(benchmark::State& state) {
    const std::u16string& text = JapaneseText();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextCodec::Encode(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * JapaneseBytes().size()));
}

void BM_IconvEncode(benchmark::State& state) {
    // iconv knows no U+2029: give it the same text with CR LF, as plain UTF-16 would have it.
    std::u16string text = JapaneseText();
    std::u16string plain;
    plain.reserve(text.size() + text.size() / 30);
    for (char16_t c : text) {
        if (c == u'\u2029')
            plain += u"\r\n";
        else
            plain += c;
    }
    Iconv cd("CP932", "UTF-16LE");
    std::vector<char> out(plain.size() * 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(cd.Convert(plain.data(), plain.size() * 2, out.data(), out.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * JapaneseBytes().size()));
}

std::string FileDirectory() {
    const std::string dir = ScratchDirectory() + "/files";
    std::filesystem::create_directories(dir);
    return dir;
}

void WritePlain(const std::string& path, const std::string& bytes, bool sync) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw std::runtime_error("open failed");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            throw std::runtime_error("write failed");
        done += static_cast<std::size_t>(n);
    }
    if (sync && ::fsync(fd) != 0)
        throw std::runtime_error("fsync failed");
    ::close(fd);
}

void BM_Load(benchmark::State& state) {
    const std::string dir = FileDirectory();
    WritePlain(dir + "/110905.txt", JapaneseBytes(), false);
    DayFileStore store(dir);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Load("110905.txt"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * JapaneseBytes().size()));
}

// Reads a whole file with plain open(), read() and close() into `bytes`, which is already sized.
std::size_t ReadPlain(const std::string& path, char* bytes, std::size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t done = 0;
    for (;;) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done;
}

// Like with like: a plain read() into a fresh buffer sized and advised the way Load sizes its own,
// so that the difference is what Load adds (lock, checks), not how memory is obtained.
void BM_PlainRead(benchmark::State& state) {
    const std::string path = FileDirectory() + "/110905.txt";
    WritePlain(path, JapaneseBytes(), false);
    for (auto _ : state) {
        std::string bytes;
        ResizeForOverwrite(bytes, JapaneseBytes().size() + 1);
        bytes.resize(ReadPlain(path, bytes.data(), bytes.size()));
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * JapaneseBytes().size()));
}

// For information: a plain read() into a fresh std::string that is sized without huge-page advice
// (every 4 KiB of the buffer is a page fault), and one into a buffer reused across the loop (no
// buffer cost at all).
void BM_PlainReadFreshString(benchmark::State& state) {
    const std::string path = FileDirectory() + "/110905.txt";
    WritePlain(path, JapaneseBytes(), false);
    for (auto _ : state) {
        std::string bytes(JapaneseBytes().size() + 1, '\0');
        bytes.resize(ReadPlain(path, bytes.data(), bytes.size()));
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * JapaneseBytes().size()));
}

void BM_PlainReadReusedBuffer(benchmark::State& state) {
    const std::string path = FileDirectory() + "/110905.txt";
    WritePlain(path, JapaneseBytes(), false);
    std::vector<char> buffer(JapaneseBytes().size() + 1, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPlain(path, buffer.data(), buffer.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * JapaneseBytes().size()));
}

// Save replaces the day file durably (temporary file, fsync, rename, directory fsync), so it is
// compared with a plain write that is durable too: write() then fsync().
void BM_Save(benchmark::State& state) {
    const std::string dir = FileDirectory();
    DayFileStore store(dir);
    store.Save("110906.txt", JapaneseBytes());
    for (auto _ : state)
        store.Save("110906.txt", JapaneseBytes());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * JapaneseBytes().size()));
}

void BM_PlainWriteFsync(benchmark::State& state) {
    const std::string path = FileDirectory() + "/110907.txt";
    WritePlain(path, JapaneseBytes(), true);
    for (auto _ : state)
        WritePlain(path, JapaneseBytes(), true);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * JapaneseBytes().size()));
}

// For information only: what durability costs (the page cache takes the bytes, nothing reaches
// the disk within the loop).
void BM_PlainWriteNoFsync(benchmark::State& state) {
    const std::string path = FileDirectory() + "/110908.txt";
    for (auto _ : state)
        WritePlain(path, JapaneseBytes(), false);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * JapaneseBytes().size()));
}

BENCHMARK(BM_CountDayFiles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareReaddir)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadFreshString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadReusedBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteNoFsync)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each benchmark's real and CPU time (the median when repeated) for the
// ratios. The machine is shared, so CPU time is the fair figure for work that never waits (counting,
// the codec) and real time the one for work that waits on the disk (load, save).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if ((run.run_type == Run::RT_Iteration && !m_times.count(name)) ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
                m_times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // target 0: for information, no target.
    void PrintRatio(const std::string& ours, const std::string& bare, bool byCpu, double target) const {
        const auto a = m_times.find(ours);
        const auto b = m_times.find(bare);
        if (a == m_times.end() || b == m_times.end() || b->second.real <= 0 || b->second.cpu <= 0)
            return;
        const double real = a->second.real / b->second.real;
        const double cpu = a->second.cpu / b->second.cpu;
        const double judged = byCpu ? cpu : real;
        std::printf("%-24s / %-24s real %5.2f  cpu %5.2f", ours.c_str(), bare.c_str(), real, cpu);
        if (target > 0)
            std::printf("  %s %.2f <= %.1f %s", byCpu ? "cpu" : "real", judged, target,
                        judged <= target ? "ok" : "MISSED");
        std::printf("\n");
    }

private:
    struct Times {
        double real;
        double cpu;
    };
    std::map<std::string, Times> m_times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRatios (store / bare):\n");
    for (const char* n : {"1000", "10000", "100000"})
        reporter.PrintRatio(std::string("BM_CountDayFiles/") + n, std::string("BM_BareReaddir/") + n, true,
                            1.3);
    reporter.PrintRatio("BM_Decode", "BM_IconvDecode", true, 1.5);
    reporter.PrintRatio("BM_Encode", "BM_IconvEncode", true, 1.5);
    reporter.PrintRatio("BM_Load", "BM_PlainRead", false, 1.5);
    reporter.PrintRatio("BM_Load", "BM_PlainReadFreshString", false, 0);
    reporter.PrintRatio("BM_Load", "BM_PlainReadReusedBuffer", false, 0);
    reporter.PrintRatio("BM_Save", "BM_PlainWriteFsync", false, 1.5);
    reporter.PrintRatio("BM_PlainWriteFsync", "BM_PlainWriteNoFsync", false, 0);

    std::error_code ignored;
    std::filesystem::remove_all(ScratchDirectory(), ignored);
    benchmark::Shutdown();
    return 0;
}
