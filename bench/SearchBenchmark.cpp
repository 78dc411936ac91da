// Finding what was written, over 10,000 day files of about 1 KB each, side by side in one run with
// the system tools on the same folder:
// - the first search, every file read from disk by a search that has read none of them before,
//   against `grep -rlF` with the query's bytes (the files' encoding) over the folder;
// - every further keystroke in the search window's query field: the search, the list's new rows
//   and a paint of the list, with one day of 10 MB among the results;
// - marking a month in the calendar (one listing, the bold days set) against one bare listing.
// With the page cache dropped before each cold run where the machine allows it (root and a
// writable /proc/sys/vm/drop_caches), and with the files in the page cache in any case.
#include "DaySearch.h"
#include "DiaryBench.h"
#include "MonthCalendar.h"
#include "SearchWindow.h"
#include "TextCodec.h"
#include "WrittenDays.h"

#include <QLineEdit>
#include <QListView>

#include <cstdio>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr int kFiles = 10000;
constexpr int kRuns = 5;
constexpr int kMarkRuns = 50;
const std::u16string kQuery = u"学校";

const char16_t* const kWords[] = {
    u"今日は",
    u"朝から",
    u"雨が降った。",
    u"晴れ",
    u"友達と",
    u"駅前の",
    u"喫茶店で",
    u"コーヒーを飲んだ。",
    u"仕事が",
    u"忙しい",
    u"ひよみ帳に",
    u"書いておく。",
    u"夕方",
    u"散歩",
    u"公園",
    u"桜が",
    u"きれいだった。",
    u"本を読む",
    u"映画",
    u"夜は",
    u"早く寝る。",
    u"ﾒﾓ",
    u"買い物",
    u"野菜",
    u"料理",
    u"電話",
    u"家族",
    u"旅行の計画",
    u"ABC",
    u"meeting 10:00",
    u"ＰＣ",
    u"会議",
    u"疲れた",
    u"楽しかった",
    u"明日も",
};

std::string DayText(std::mt19937& random, bool withQuery) {
    std::u16string text;
    while (TextCodec::EncodedLength(text) < 1000) {
        text += kWords[random() % std::size(kWords)];
        if (random() % 8 == 0)
            text += u'\u2029';
    }
    if (withQuery)
        text.insert(text.size() / 2, u"学校で");
    return TextCodec::Encode(text);
}

// 10,000 days back from 2026, about 2 % of them holding the query.
void MakeDiary(const bench::ScratchFolder& folder) {
    std::mt19937 random(11);
    QDate day(2026, 12, 31);
    for (int i = 0; i < kFiles; ++i, day = day.addDays(-1))
        folder.write(day.toString(QStringLiteral("yyMMdd")).toStdString() + ".txt",
                     DayText(random, i % 50 == 7));
}

bool DropPageCache() {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.flush();
    return static_cast<bool>(drop);
}

double TimeGrep(const std::string& dir, const std::string& bytes) {
    const char* argv[] = {"grep", "-rlF", "--", bytes.c_str(), dir.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = bench::Stopwatch::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "grep", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
        throw std::runtime_error("cannot run grep");
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double ms = bench::Millis(bench::Stopwatch::now() - start);
    posix_spawn_file_actions_destroy(&actions);
    return ms;
}

double TimeFirstSearch(const std::string& dir) {
    DaySearch search(dir);
    const auto start = bench::Stopwatch::now();
    const DaySearch::Outcome outcome = search.Search(kQuery, 2026, std::nullopt);
    const double ms = bench::Millis(bench::Stopwatch::now() - start);
    if (outcome.days.size() != kFiles / 50)
        throw std::runtime_error("the search found " + std::to_string(outcome.days.size()) + " days");
    return ms;
}

double TimeBareListing(const std::string& dir) {
    const auto start = bench::Stopwatch::now();
    std::size_t entries = 0;
    DIR* d = ::opendir(dir.c_str());
    while (const dirent* e = ::readdir(d))
        entries += e->d_name[0] != '\0';
    ::closedir(d);
    const double ms = bench::Millis(bench::Stopwatch::now() - start);
    if (entries < kFiles)
        throw std::runtime_error("listing too short");
    return ms;
}

void Report(const char* what, double ours, double bare, double target) {
    std::printf("%-58s %9.2f ms  %9.2f ms  ratio %.2f (target <= %.2f)\n", what, ours, bare, ours / bare,
                target);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::ScratchFolder folder;
    MakeDiary(folder);
    const std::string queryBytes = TextCodec::Encode(kQuery);
    std::printf("%d day files of about 1 KB in %s\n\n", kFiles, folder.path().c_str());

    // The first search, cold.
    if (DropPageCache()) {
        std::vector<double> grep, ours;
        for (int run = 0; run < kRuns; ++run) {
            DropPageCache();
            grep.push_back(TimeGrep(folder.path(), queryBytes));
            DropPageCache();
            ours.push_back(TimeFirstSearch(folder.path()));
        }
        Report("first search, page cache dropped: ours vs grep -rlF", bench::Median(ours),
               bench::Median(grep), 1.5);
    } else {
        std::printf("(the page cache cannot be dropped here: cached runs only)\n");
    }
    {
        std::vector<double> grep, ours;
        TimeGrep(folder.path(), queryBytes);
        for (int run = 0; run < kRuns; ++run) {
            grep.push_back(TimeGrep(folder.path(), queryBytes));
            ours.push_back(TimeFirstSearch(folder.path()));
        }
        Report("first search, files in the page cache: ours vs grep -rlF", bench::Median(ours),
               bench::Median(grep), 1.5);
    }

    // Keystrokes in the window's query field, after the first search has read the folder, with a
    // day of 10 MB among the results (the newest, so that its row is shown): its match in its last
    // line, where a row made from the whole text again would decode and fold all of it.
    {
        std::string big = bench::DiaryText(10 * 1024 * 1024);
        big += "\r\n" + TextCodec::Encode(u"学校の日記、がっこう ｺｰﾋｰ");
        folder.write("261231.txt", big);
        std::printf("with 261231.txt of %.1f MB among the days\n", big.size() / 1048576.0);
        SearchWindow::Host host;
        host.directory = folder.path();
        SearchWindow window(nullptr, host);
        window.Present();
        QApplication::processEvents();
        window.queryField()->setText(QStringLiteral("x")); // the first search
        const QStringList typed = {
            QStringLiteral("の"),   QStringLiteral("の日"), QStringLiteral("の日記"),
            QStringLiteral("の日"), QStringLiteral("の"),   QStringLiteral(""),
            QStringLiteral("が"),   QStringLiteral("がっ"), QStringLiteral("がっこ"),
            QStringLiteral("学"),   QStringLiteral("学校"), QStringLiteral("ｺｰﾋｰ"),
        };
        const std::size_t steps = static_cast<std::size_t>(typed.size());
        std::vector<std::vector<double>> times(steps);
        std::vector<std::vector<double>> storeOnly(steps);
        std::vector<int> rows(steps);
        DaySearch search(folder.path());
        search.Search(u"x", 2026, std::nullopt);
        for (int run = 0; run < kRuns; ++run) {
            for (std::size_t k = 0; k < steps; ++k) {
                const QString& text = typed[static_cast<qsizetype>(k)];
                auto start = bench::Stopwatch::now();
                window.queryField()->setText(text);
                window.resultList()->viewport()->repaint();
                times[k].push_back(bench::Millis(bench::Stopwatch::now() - start));
                rows[k] = window.resultList()->model()->rowCount();

                const std::u16string query(reinterpret_cast<const char16_t*>(text.utf16()),
                                           static_cast<std::size_t>(text.size()));
                start = bench::Stopwatch::now();
                search.Search(query, 2026, std::nullopt);
                storeOnly[k].push_back(bench::Millis(bench::Stopwatch::now() - start));
            }
        }
        std::printf(
            "\nkeystrokes in the search window (search, new rows, paint of the list), median of %d:\n",
            kRuns);
        std::vector<double> all, allStore;
        for (std::size_t k = 0; k < steps; ++k) {
            std::printf("  %-10s %6d days  %7.2f ms, slowest %7.2f ms  (search alone %6.2f ms)\n",
                        typed[static_cast<qsizetype>(k)].toStdString().c_str(), rows[k],
                        bench::Median(times[k]), *std::max_element(times[k].begin(), times[k].end()),
                        bench::Median(storeOnly[k]));
            all.insert(all.end(), times[k].begin(), times[k].end());
            allStore.insert(allStore.end(), storeOnly[k].begin(), storeOnly[k].end());
        }
        std::printf("  all %zu keystrokes: median %.2f ms, slowest %.2f ms (target < 16 ms)\n\n", all.size(),
                    bench::Median(all), *std::max_element(all.begin(), all.end()));
    }

    // Marking a month.
    {
        MonthCalendar calendar;
        calendar.setBoldDayProvider([&](QDate first, QDate last) {
            const WrittenDays written = WrittenDays::List(folder.path(), 2026);
            QList<QDate> days;
            for (QDate day = first; day <= last; day = day.addDays(1))
                if (written.Has(day.year(), day.month(), day.day()))
                    days.append(day);
            return days;
        });
        std::vector<double> marking, bare;
        for (int run = 0; run < kMarkRuns; ++run) {
            auto start = bench::Stopwatch::now();
            calendar.refreshBoldDays();
            marking.push_back(bench::Millis(bench::Stopwatch::now() - start));
            bare.push_back(TimeBareListing(folder.path()));
        }
        Report("marking a month vs one bare listing (opendir/readdir)", bench::Median(marking),
               bench::Median(bare), 1.3);
    }
    return 0;
}
