// Looking back over a 30-year diary (10,950 day files, 1997 to 2026, a few hundred bytes of Japanese
// text each), each against what it stands on; medians of 5 runs, in turn, in one process:
//   - この日の記録 for 13 December (SameDayOfYears with the folder's listing, as the window holds
//     it, made once and then kept by the folder watch) against opening and reading the same 30
//     files; the same without a listing (asking for all 100 two-digit years, as --on does) for
//     information;
//   - 一年の記録's figures for a year (YearRecord::Read) against one listing of the folder plus
//     fstatat of each day file of that year;
//   - the 十年日記 PDF of the last ten years (3,652 days; DaysInRange + DiaryExport::Pdf) against a
//     bare QTextDocument of the same headings and texts printed into a QPdfWriter.
#include "DayRange.h"
#include "DiaryExport.h"
#include "SameDayOfYears.h"
#include "TenYearLayout.h"
#include "YearRecord.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTextDocument>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each of the seven timings is taken five times, in turn within one loop, and Median picks the
// middle of the five sorted values.
constexpr int kRuns = 5;
// The same-day lookups run 2,000 times inside one timed call, and the total is divided by 2,000,
// so each recorded figure is the time of a single lookup.
constexpr int kListsPerRun = 2000;
// YearRecord::Read and its baseline run 50 times per timed call, divided the same way.
constexpr int kYearsPerRun = 50;

// Sentences of kana and kanji in code page 932.
const char* const kSentences[] = {
    "\x8d\xa1\x93\xfa\x82\xcd\x92\xa9\x82\xa9\x82\xe7\x89\x4a\x82\xbe\x82\xc1\x82\xbd\x81\x42", // 今日は朝から雨だった。
    "\x90\x7d\x8f\x91\x8a\xd9\x82\xc5\x96\x7b\x82\xf0\x93\xc7\x82\xf1\x82\xbe\x81\x42", // 図書館で本を読んだ。
};

// The seed varies the length: 2 + seed % 9 gives 2 to 10 lines, for example seed 11 gives 4. Each
// line holds both sentences, their order swapping with seed + i, and lines are joined by CR LF
// with none after the last.
std::string Day(int seed) {
    std::string text;
    const int lines = 2 + seed % 9;
    for (int i = 0; i < lines; ++i) {
        text += kSentences[(seed + i) % 2];
        text += kSentences[(seed + i + 1) % 2];
        if (i + 1 < lines) {
            text += "\r\n";
        }
    }
    return text;
}

// Takes the element at size / 2 after sorting, which for five runs is the third.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns the number of bytes read, or 0 when the file cannot be opened. The bytes are appended to
// a string, so the baseline pays for copying them as well as reading.
std::size_t ReadAll(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    char buffer[1 << 15];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes.size();
}

// The key uses a two-digit year, so 2026-12-13 becomes 261213.txt and 1997 becomes 97…; the thirty
// years 1997 to 2026 give thirty distinct prefixes.
std::string KeyName(CivilDate date) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d%02d%02d.txt", date.year % 100, date.month, date.day);
    return name;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // mkdtemp replaces the XXXXXX in place inside dir's buffer, so afterwards dir holds the path
    // that was actually created.
    std::string dir = (std::filesystem::temp_directory_path() / "hiyomicho-look-back-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    int files = 0;
    const CivilDate first{1997, 1, 1};
    const CivilDate last{2026, 12, 31};
    // The test against last comes after the write, so the last day is written too. The ++files
    // before break makes up for the loop's own increment, which a break skips, so files ends as
    // the number of files written. Each file's text is seeded by its index.
    for (CivilDate date = first;; date = NextDay(date), ++files) {
        std::FILE* f = std::fopen((dir + "/" + KeyName(date)).c_str(), "wb");
        const std::string text = Day(files);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        if (date == last) {
            ++files;
            break;
        }
    }
    // One path per year for 13 December, the files the bare lookup reads.
    std::vector<std::string> sameDayFiles;
    for (int year = first.year; year <= last.year; ++year) {
        sameDayFiles.push_back(dir + "/" + KeyName({year, 12, 13}));
    }

    // The bare document for the ten-year PDF: the same headings and texts as one plain text.
    const DiaryLayout::YearSpan years = TenYearLayout::YearsOf(first, last);
    // The bare document is built once, before any timing, so its timing covers only layout and
    // printing. The program's own PDF timing also reads the days.
    const std::vector<RangeDay> tenYearsOfDays = DaysInRange(dir, {years.first, 1, 1}, last, last.year);
    QString plain;
    for (const RangeDay& day : tenYearsOfDays) {
        plain += DiaryLayout::DayHeading(day.date) + u'\n' + DiaryLayout::DayText(day.bytes, QChar(0x3013)) +
                 u'\n';
    }

    // The listing is made once, outside the timing, as the window holds it. The first lookup
    // timing passes it and the second passes none.
    const ListedDayFiles listed = ListedDayFiles::List(dir);
    std::vector<double> listOurs, listProbing, listBare, yearOurs, yearBare, pdfOurs, pdfBare;
    // These counts are overwritten on every repetition; the printed ones come from the last.
    std::size_t found = 0, read = 0, written = 0, listedSizes = 0, pdfBytes = 0, bareBytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        listOurs.push_back(Seconds([&] {
                               for (int i = 0; i < kListsPerRun; ++i) {
                                   found = SameDayOfYears(dir, {2026, 12, 13}, 2026, &listed).size();
                               }
                           }) /
                           kListsPerRun);
        listProbing.push_back(Seconds([&] {
                                  for (int i = 0; i < kListsPerRun; ++i) {
                                      found = SameDayOfYears(dir, {2026, 12, 13}, 2026).size();
                                  }
                              }) /
                              kListsPerRun);
        listBare.push_back(Seconds([&] {
                               for (int i = 0; i < kListsPerRun; ++i) {
                                   read = 0;
                                   for (const std::string& file : sameDayFiles) {
                                       // Counts the files that held at least one byte.
                                       read += ReadAll(file) > 0;
                                   }
                               }
                           }) /
                           kListsPerRun);
        yearOurs.push_back(Seconds([&] {
                               for (int i = 0; i < kYearsPerRun; ++i) {
                                   written = static_cast<std::size_t>(
                                       YearRecord::Read(dir, 2020, {2026, 12, 13}).DaysWritten());
                               }
                           }) /
                           kYearsPerRun);
        yearBare.push_back(
            Seconds([&] {
                for (int i = 0; i < kYearsPerRun; ++i) {
                    listedSizes = 0;
                    DIR* d = ::opendir(dir.c_str());
                    for (const dirent* entry; (entry = ::readdir(d)) != nullptr;) {
                        // A name of ten characters starting with 20 is a yymmdd.txt key of 2020,
                        // the only year in this span whose key begins with 20. fstatat works
                        // relative to the open directory, so no full path is built, and only
                        // non-empty files are counted.
                        if (std::strncmp(entry->d_name, "20", 2) == 0 && std::strlen(entry->d_name) == 10) {
                            struct stat info {};
                            listedSizes +=
                                ::fstatat(::dirfd(d), entry->d_name, &info, 0) == 0 && info.st_size > 0;
                        }
                    }
                    ::closedir(d);
                }
            }) /
            kYearsPerRun);
        pdfOurs.push_back(Seconds([&] {
            // Same paper as the bare document below. Unlike the bare run, reading the days is
            // inside this timing.
            DiaryLayout::Options options(DiaryLayout::Paper::JisB5, false);
            options.tenYears = TenYearLayout::YearsOf(first, last);
            const std::vector<RangeDay> days = DaysInRange(dir, {options.tenYears->first, 1, 1}, last, last.year);
            pdfBytes = DiaryExport::Pdf(days, options).size();
        }));
        pdfBare.push_back(Seconds([&] {
            QTextDocument document;
            document.setDefaultFont(DiaryLayout::BodyFont());
            document.setPlainText(plain);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            // The page size matches the JisB5 paper given to the program's export.
            writer.setPageSize(QPageSize(QPageSize::JisB5));
            document.print(&writer);
            bareBytes = static_cast<std::size_t>(bytes.size());
        }));
    }
    // The folder is removed before printing, since every figure is already held in the vectors.
    std::filesystem::remove_all(dir);

    // Each pair is the program's median and the median of its baseline.
    const double list = Median(listOurs), bareList = Median(listBare);
    const double year = Median(yearOurs), bareYear = Median(yearBare);
    const double pdf = Median(pdfOurs), barePdf = Median(pdfBare);
    std::printf("%d day files, %d to %d\n", files, first.year, last.year);
    // Lookup times are per call in seconds, so × 1e6 prints microseconds; the year record below
    // uses × 1e3 for milliseconds.
    std::printf("この日の記録 (12-13)      %9.1f us  (%zu years)\n", list * 1e6, found);
    std::printf("read the same files      %9.1f us  (%zu files)\n", bareList * 1e6, read);
    // The targets are only printed. The exit status does not depend on any ratio.
    std::printf("  ratio %.2f (target <= 1.5)\n", list / bareList);
    std::printf("  without a listing %9.1f us, ratio %.2f\n", Median(listProbing) * 1e6,
                Median(listProbing) / bareList);
    std::printf("一年の記録 (2020)         %9.3f ms  (%zu days written)\n", year * 1e3, written);
    std::printf("listing + fstatat        %9.3f ms  (%zu files)\n", bareYear * 1e3, listedSizes);
    std::printf("  ratio %.2f (target <= 1.3)\n", year / bareYear);
    std::printf("十年日記 PDF (%d-%d)   %9.3f s   (%zu bytes)\n", years.first, years.last, pdf, pdfBytes);
    std::printf("bare QTextDocument       %9.3f s   (%zu bytes)\n", barePdf, bareBytes);
    std::printf("  ratio %.2f (target <= 1.5)\n", pdf / barePdf);
    return 0;
}
