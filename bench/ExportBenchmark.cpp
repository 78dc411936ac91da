// Export of ten years (3,650 days of 1 KB of Japanese text each) against what it stands on:
//   - the PDF against a bare QTextDocument holding the same text in the same face, printed into a
//     QPdfWriter with QTextDocument::print (the layout engine's own cost);
//   - the text export (the day files read, decoded, headed and joined) against the same files
//     read and concatenated and converted by iconv from CP932 to UTF-8 into one buffer.
// Medians of 5 runs of each, in turn, in one process; the ratios at the end.
// Then the peak memory (VmHWM) of a PDF export of 1, 10 and 30 years, each in a process of its own
// (this program run again with --peak YEARS): read, laid out and written to a file as the program
// writes it.
#include "DayRange.h"
#include "DiaryExport.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iconv.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDays = 3650;
constexpr std::size_t kDayBytes = 1024;
constexpr int kRuns = 5;

std::string JapaneseDay(int seed) {
    // A sentence of kana and kanji with ASCII digits, in code page 932, lines of about 60 bytes.
    static const char* const kSentences[] = {
        "\x8d\xa1\x93\xfa\x82\xcd\x92\xa9\x82\xa9\x82\xe7\x89\x4a\x82\xbe\x82\xc1\x82\xbd\x81"
        "\x42", // 今日は朝から雨だった。
        "\x90\x7d\x8f\x91\x8a\xd9\x82\xc5\x96\x7b\x82\xf0\x93\xc7\x82\xf1\x82\xbe\x81\x42", // 図書館で本を読んだ。
        "\x83\x4a\x83\x8c\x81\x5b\x82\xaa\x82\xc6\x82\xc4\x82\xe0\x82\xa8\x82\xa2\x82\xb5\x82\xa9"
        "\x82\xc1\x82\xbd\x81\x42",
    };
    std::string text;
    std::size_t line = 0;
    for (int i = seed; text.size() < kDayBytes; ++i) {
        text += kSentences[i % 3];
        line += 22;
        if (line > 60) {
            text += "\r\n";
            line = 0;
        }
    }
    text.resize(kDayBytes);
    // Never end inside a two-byte character.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        const bool lead = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
        if (lead && i + 1 >= text.size()) {
            text[i] = '.';
        }
        i += lead ? 2 : 1;
    }
    return text;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[1 << 16];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

std::string MakeDiary(CivilDate first, CivilDate last, std::vector<std::string>* files) {
    std::string dir = (std::filesystem::temp_directory_path() / "hiyomicho-export-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    int i = 0;
    for (CivilDate date = first; date <= last; ++i, date = NextDay(date)) {
        char name[32];
        std::snprintf(name, sizeof name, "/%02d%02d%02d.txt", date.year % 100, date.month, date.day);
        if (files) {
            files->push_back(dir + name);
        }
        std::FILE* f = std::fopen((dir + name).c_str(), "wb");
        const std::string text = JapaneseDay(i);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return dir;
}

// One PDF export of `years` in this process; prints its pages' file size and the peak memory.
int Peak(int years) {
    const CivilDate first{1990, 1, 1};
    const CivilDate last{1990 + years - 1, 12, 31};
    const std::string dir = MakeDiary(first, last, nullptr);
    const long before = PeakKilobytes();
    const std::vector<RangeDay> days = DaysInRange(dir, first, last, last.year);
    const std::string out = dir + "/export.pdf";
    const bool written =
        DiaryExport::Write(out, DiaryExport::Format::Pdf, days, {}) == DiaryExport::Result::Written;
    const long peak = PeakKilobytes();
    const auto size = written ? std::filesystem::file_size(out) : 0;
    std::filesystem::remove_all(dir);
    std::printf("PDF of %2d years (%zu days): peak %ld MB (%ld MB before the export), file %.1f MB\n", years,
                days.size(), peak / 1024, before / 1024, double(size) / 1e6);
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--peak") {
        return Peak(std::atoi(argv[2]));
    }

    const CivilDate first{2010, 1, 1};
    CivilDate last = first;
    for (int i = 1; i < kDays; ++i) {
        last = NextDay(last);
    }
    std::vector<std::string> files;
    const std::string dir = MakeDiary(first, last, &files);

    // The bare document: the same headings and texts, one plain text, the same face.
    const std::vector<RangeDay> days = DaysInRange(dir, first, last, last.year);
    QString plain;
    for (const RangeDay& day : days) {
        plain += DiaryLayout::DayHeading(day.date) + u'\n' + DiaryLayout::DayText(day.bytes, QChar(0x3013)) +
                 u'\n';
    }

    std::vector<double> pdfOurs, pdfBare, textOurs, textBare;
    std::size_t pdfBytes = 0, bareBytes = 0, textBytes = 0, iconvBytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        pdfOurs.push_back(Seconds([&] {
            const std::vector<RangeDay> read = DaysInRange(dir, first, last, last.year);
            pdfBytes = DiaryExport::Pdf(read, {}).size();
        }));
        pdfBare.push_back(Seconds([&] {
            QTextDocument document;
            document.setDefaultFont(DiaryLayout::BodyFont());
            document.setPlainText(plain);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            writer.setPageSize(QPageSize(QPageSize::A4));
            document.print(&writer);
            bareBytes = static_cast<std::size_t>(bytes.size());
        }));
        textOurs.push_back(Seconds([&] {
            const std::vector<RangeDay> read = DaysInRange(dir, first, last, last.year);
            textBytes = DiaryExport::Text(read).size();
        }));
        textBare.push_back(Seconds([&] {
            std::string all;
            for (const std::string& file : files) {
                all += ReadAll(file);
            }
            std::string out(all.size() * 3 / 2 + 16, '\0');
            iconv_t cd = iconv_open("UTF-8", "CP932");
            char* in = all.data();
            std::size_t inLeft = all.size();
            char* o = out.data();
            std::size_t outLeft = out.size();
            iconv(cd, &in, &inLeft, &o, &outLeft);
            iconv_close(cd);
            iconvBytes = out.size() - outLeft;
        }));
    }
    std::filesystem::remove_all(dir);

    const double pdf = Median(pdfOurs), bare = Median(pdfBare), text = Median(textOurs),
                 conv = Median(textBare);
    std::printf("%d days of %zu bytes\n", kDays, kDayBytes);
    std::printf("PDF export          %8.3f s  (%zu bytes)\n", pdf, pdfBytes);
    std::printf("bare QTextDocument  %8.3f s  (%zu bytes)\n", bare, bareBytes);
    std::printf("  ratio %.2f (target <= 1.5)\n", pdf / bare);
    std::printf("text export         %8.4f s  (%zu bytes)\n", text, textBytes);
    std::printf("read + iconv        %8.4f s  (%zu bytes)\n", conv, iconvBytes);
    std::printf("  ratio %.2f (target <= 1.5)\n", text / conv);
    std::fflush(stdout);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const char* years : {"1", "10", "30"}) {
        const std::string command = "'" + self + "' --peak " + years;
        if (std::system(command.c_str()) != 0) {
            std::printf("the export of %s years failed\n", years);
            return 1;
        }
    }
    return 0;
}
