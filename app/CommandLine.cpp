/*
 * Runs the program's own command-line options before any window starts. ParseCommandLine first
 * decides whether any argument is one of them, then fills an ExportRequest. RunCommandLine turns
 * that request into help, version, a same-day listing or an export, and returns the exit status.
 * Export and SameDay both take the diary from DiaryLocation, unlock a gocryptfs diary through the
 * terminal for as long as their returned mount object lives, and only read day files. Export
 * checks format, layout, dates and target before reading anything, and starts a Qt Gui application
 * on the off-screen platform only for PDF output.
 */
#include "CommandLine.h"

#include "DayKeyDate.h"
#include "DayRange.h"
#include "DiaryExport.h"
#include "SameDayCommand.h"
#include "TenYearLayout.h"
#include "DiaryLocation.h"
#include "TerminalUnlock.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <new>
#include <memory>

namespace {

// Exit status when nothing was written; the help text promises this value.
constexpr int kFailed = 2;
// Exit status when the export was written but some names that look like day files could not be
// read as days.
constexpr int kSkipped = 1;

// Printed to stdout for --help or -h; its lines on exit status must stay in step with kFailed and
// kSkipped.
constexpr const char* kHelp =
    "使い方: hiyomicho [--dir フォルダー] [--export ファイル [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--layout ten-year]]\n"
    "       hiyomicho [--dir フォルダー] --on MM-DD\n"
    "\n"
    "オプションなしで日記の窓を開きます。日記はプログラムのあるフォルダーの日のファイルです。\n"
    "\n"
    "  --dir フォルダー     このフォルダーの日記を開きます (なければ作ります)。設定ファイルは\n"
    "                       $XDG_CONFIG_HOME/hiyomicho/hiyomicho.ini です\n"
    "  --export ファイル    日記を窓を開かずにファイルへ書き出します。形式は拡張子で決まります:\n"
    "                       .pdf (PDF), .html (HTML, UTF-8), .txt (テキスト, UTF-8)\n"
    "  --from YYYY-MM-DD    この日から (省略時: いちばん古い日)\n"
    "  --to YYYY-MM-DD      この日まで (省略時: いちばん新しい日)\n"
    "  --layout ten-year    十年日記: 一日一ページ、範囲の最後の十年の同じ日を並べます (.pdf)\n"
    "  --on MM-DD           毎年のこの日の日記を新しい年から標準出力へ書きます (UTF-8)\n"
    "  --help               この説明を表示します\n"
    "  --version            版を表示します\n"
    "\n"
    "書き出しは画面なしで動きます。書き出せたとき終了状態 0、できなかったとき 2 を返し、\n"
    "ファイルは作られず、日記のフォルダーは何も変わりません。日のファイルの名前でも日として\n"
    "読めないもの (外を指すリンク、フォルダー、FIFO、大きすぎるファイル) は飛ばして名前を\n"
    "表示し、ほかの日を書き出して 1 を返します。\n"
    "鍵のかかった日記 (gocryptfs) では、パスワードを端末から表示せずに (端末でなければ標準入力の\n"
    "一行から) 読み、書き出しのあとマウントを外します。\n";

// Matches an option either alone or as NAME=VALUE; rfind at position 0 is a prefix test, so
// --from=x matches --from but --fromage matches nothing.
bool IsOwnOption(const std::string& arg) {
    for (const char* name : {"--export", "--from", "--to", "--on", "--layout"}) {
        const std::string option(name);
        if (arg == option || arg.rfind(option + "=", 0) == 0) {
            return true;
        }
    }
    return arg == "--help" || arg == "-h" || arg == "--version";
}

// Accepts exactly YYYY-MM-DD with a digit in every other place, so 2024-2-3 fails the length
// check; 2024-02-30 parses to {2024,2,30} and is then refused by IsValidDate.
std::optional<CivilDate> ParseDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[static_cast<std::size_t>(i)] < '0' || text[static_cast<std::size_t>(i)] > '9') {
                return std::nullopt;
            }
            // Digits accumulate in decimal: for 2024 the year goes 2, 20, 202, 2024.
            parts[p] = parts[p] * 10 + (text[static_cast<std::size_t>(i)] - '0');
        }
    }
    const CivilDate date{parts[0], parts[1], parts[2]};
    return IsValidDate(date) ? std::optional(date) : std::nullopt;
}

// Today's year in local time, the year the ranges and the listing count from; tm_year counts from
// 1900.
int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local.tm_year + 1900;
}

std::string FormatDate(CivilDate date) {
    char text[16];
    // snprintf truncates instead of overflowing when a field is wider than expected.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// Writes one prefixed line to stderr and returns the failure status, so callers can write return
// Fail(...).
int Fail(const std::string& message) {
    std::cerr << "hiyomicho: " << message << std::endl;
    return kFailed;
}

// Qt's own notes (a missing runtime directory and the like) are no business of a command that
// prints nothing when it succeeds.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Only fatal messages are passed on; every other kind is dropped.
    if (type == QtFatalMsg) {
        std::cerr << "hiyomicho: " << message.toStdString() << std::endl;
    }
}

std::string DiaryFolder() {
    return DiaryLocation::Current().folder;
}

// True when `file` is a day file of the diary: writing it would change the diary.
bool IsDayFileOfDiary(const std::string& file, const std::string& diary) {
    std::error_code ec;
    // weakly_canonical resolves links and .. in the part of the path that exists, so another
    // spelling of a day file in the diary is still caught; any filesystem error counts as not a
    // day file.
    const std::filesystem::path target =
        std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    if (ec || !DayKeyNumberOfFileName(target.filename().string())) {
        return false;
    }
    // equivalent compares file identity, so two spellings of the diary folder still match; on
    // error it returns false.
    return std::filesystem::equivalent(target.parent_path(), diary, ec);
}

// A locked diary is read through its mount, unmounted again when the returned object goes;
// `diary` then names the mount. Null for a plain diary, and with `error` when it stays locked.
std::unique_ptr<GocryptfsMount> UnlockIfLocked(std::string& diary, std::string& error) {
    // A plain diary needs no mount: null with `error` left empty, which callers read as success.
    if (!GocryptfsMount::IsCipherFolder(diary)) {
        return nullptr;
    }
    std::unique_ptr<GocryptfsMount> unlocked = UnlockOnTerminal(diary, error);
    if (unlocked) {
        // From here on the caller reads through the mount point instead of the cipher folder.
        diary = unlocked->MountPoint();
    } else if (error.empty()) {
        error = "日記の鍵を開けられません";
    }
    return unlocked;
}

// Checks everything that needs no reading first: the format from the extension, the layout name,
// ten-year only as PDF, and both dates. Only then does it unlock, settle the range, check the
// target, read the days and write them.
int Export(const ExportRequest& request, int argc, char** argv) {
    const auto format = DiaryExport::FormatOfFileName(request.file);
    if (!format) {
        return Fail("書き出す形式が分かりません (拡張子は .pdf, .html, .txt のいずれか): " + request.file);
    }
    if (request.layout && *request.layout != "days" && *request.layout != "ten-year") {
        return Fail("知らない組み方です (days か ten-year): --layout " + *request.layout);
    }
    // An absent layout is unequal to "ten-year", so it means the days layout.
    const bool tenYear = request.layout == "ten-year";
    if (tenYear && *format != DiaryExport::Format::Pdf) {
        return Fail("十年日記は .pdf にだけ書き出せます: " + request.file);
    }
    std::optional<CivilDate> from;
    std::optional<CivilDate> to;
    // One loop over (given text, parsed slot, option name), so the error message names the option
    // that failed.
    for (const auto& [given, date, option] :
         {std::tuple{&request.from, &from, "--from"}, {&request.to, &to, "--to"}}) {
        if (*given) {
            *date = ParseDate(**given);
            if (!*date) {
                return Fail(std::string("日付が正しくありません (YYYY-MM-DD の実在する日): ") + option + " " +
                            **given);
            }
        }
    }
    std::string diary = DiaryFolder();
    std::string error;
    const std::unique_ptr<GocryptfsMount> unlocked = UnlockIfLocked(diary, error);
    if (!error.empty()) {
        return Fail(error);
    }
    const int todayYear = CurrentYear();
    // Without an end given, every day file is in the range, next January's written ahead too.
    const std::optional<DateSpan> written = WrittenSpan(diary, todayYear);
    // With --to the end is fixed. Otherwise it is the last written day, moved later to --from when
    // that is after it: days written up to 2023-12-31 with --from 2024-03-01 give 2024-03-01. With
    // no written days it is 31 December of this year.
    const CivilDate last = to        ? *to
                           : written ? std::max(written->last, from.value_or(written->last))
                                     : CivilDate{todayYear, 12, 31};
    // The start is --from, else the first written day but never after last, else 0001-01-01 when
    // nothing is written.
    const CivilDate first = from ? *from : written ? std::min(written->first, last) : CivilDate{1, 1, 1};
    // Catches a reversed pair such as --from 2024-05-01 --to 2024-04-30.
    if (last < first) {
        return Fail("開始日が終了日より後です: " + request.from.value_or("") + " > " +
                    request.to.value_or(""));
    }
    // Refused so that an export can never overwrite a day file of the diary it is reading.
    if (IsDayFileOfDiary(request.file, diary)) {
        return Fail("日のファイルには書き出せません: " + request.file);
    }
    if (!DiaryExport::MayWrite(request.file)) {
        return Fail("ファイルに書き込めません: " + request.file);
    }

    std::vector<RangeDay> days;
    std::vector<SkippedDayFile> skipped;
    try {
        // An unreadable day file or lack of memory stops the whole export. Entries that are merely
        // skipped only collect in `skipped`.
        days = DaysInRange(diary, first, last, todayYear, RangeOrder::OldestFirst, std::nullopt, &skipped);
    } catch (const UnreadableDayFile& e) {
        return Fail("日のファイルを読めません: " + e.Name());
    } catch (const std::bad_alloc&) {
        return Fail("日記を読むためのメモリーが足りません");
    }
    // An empty page or file reported as written would look like a diary that lost its days.
    if (days.empty()) {
        // The skipped names are still reported, since they may be why the range is empty.
        for (const SkippedDayFile& one : skipped) {
            std::cerr << "hiyomicho: 書き出しませんでした: " << one.name << ": " << one.why << std::endl;
        }
        return Fail("この範囲に日記はありません: " + FormatDate(first) + " から " + FormatDate(last) +
                    " まで");
    }

    DiaryLayout::Options options;
    if (tenYear) {
        options.tenYears = TenYearLayout::YearsOf(first, last);
        options.paper = DiaryLayout::Paper::JisB5; // the paper ten-year diaries come on
    }
    DiaryExport::Result result = DiaryExport::Result::Failed;
    // Only PDF needs Qt Gui. The QGuiApplication must exist while Write runs and is destroyed at
    // the end of its block; HTML and text are written without one.
    if (*format == DiaryExport::Format::Pdf) {
        // Fonts and pages need Qt Gui, and no display: the off-screen platform, whatever the
        // environment asks for.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Installed before the application object is made, so its start-up notes are already
        // silenced.
        qInstallMessageHandler(QuietQt);
        QGuiApplication app(argc, argv);
        result = DiaryExport::Write(request.file, *format, days, options);
    } else {
        result = DiaryExport::Write(request.file, *format, days, options);
    }
    if (result != DiaryExport::Result::Written) {
        return Fail("ファイルに書き込めません: " + request.file);
    }
    // Entries named like day files that are no day to read (a link leading outside the diary, a
    // FIFO, a directory, a file too large to be a day): every other day is written, each of these
    // named, and the status says the export is not the whole folder.
    for (const SkippedDayFile& one : skipped) {
        std::cerr << "hiyomicho: 書き出しませんでした: " << one.name << ": " << one.why << std::endl;
    }
    // 0 for a whole export, kSkipped (1) when some names were left out.
    return skipped.empty() ? 0 : kSkipped;
}

// Parses MM-DD, unlocks if needed and streams every year's day to stdout. A stream that fails and
// a day file that cannot be read get different messages, told apart by whether WriteSameDay filled
// `unreadable`.
int SameDay(const std::string& monthDay) {
    const std::optional<MonthDay> date = ParseMonthDay(monthDay);
    if (!date) {
        return Fail("日付が正しくありません (MM-DD の実在する日): --on " + monthDay);
    }
    std::string diary = DiaryFolder();
    std::string error;
    const std::unique_ptr<GocryptfsMount> unlocked = UnlockIfLocked(diary, error);
    if (!error.empty()) {
        return Fail(error);
    }
    std::string unreadable;
    if (!WriteSameDay(diary, *date, CurrentYear(), std::cout, unreadable)) {
        return Fail(unreadable.empty() ? std::string("標準出力に書き込めません")
                                       : "日のファイルを読めません: " + unreadable);
    }
    return 0;
}

} // namespace

// The first pass only checks whether any own option is present; if none is, nullopt lets the
// windows start with the arguments untouched. The second pass then takes every argument as one of
// its own, so --export a.pdf -style x fails on -style.
std::optional<ExportRequest> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    bool own = false;
    for (const std::string& arg : args) {
        own = own || IsOwnOption(arg);
    }
    if (!own) {
        return std::nullopt;
    }
    ExportRequest request;
    bool hasFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help and version take no value and may be repeated.
        if (arg == "--help" || arg == "-h") {
            request.help = true;
            continue;
        }
        if (arg == "--version") {
            request.version = true;
            continue;
        }
        // The name is the part before '=', or the whole argument when there is none.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        std::string* value = nullptr;
        std::optional<std::string> date;
        if (name == "--export") {
            if (hasFile) {
                error = "オプションが二度指定されています: --export";
                return request;
            }
            hasFile = true;
            value = &request.file;
        } else if (name == "--from" || name == "--to" || name == "--on" || name == "--layout") {
            // One optional per option: being engaged marks the option as given, so a second one is
            // refused.
            std::optional<std::string>& slot = name == "--from" ? request.from
                                               : name == "--to" ? request.to
                                               : name == "--on" ? request.on
                                                                : request.layout;
            if (slot) {
                error = "オプションが二度指定されています: " + name;
                return request;
            }
            slot.emplace();
            value = &*slot;
        } else {
            error = "知らないオプションです: " + arg;
            return request;
        }
        // The value comes after '=' or is the next argument, which is consumed even when it begins
        // with --. With --from --to, "--to" becomes the date, which then fails to parse.
        if (equals != std::string::npos) {
            *value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            *value = args[++i];
        } else {
            error = "値がありません: " + name;
            return request;
        }
        // Refuses --export= or an empty next argument, so later code can rely on every value being
        // non-empty.
        if (value->empty()) {
            error = "値が空です: " + name;
            return request;
        }
    }
    // --on is a command of its own and takes no export option; help or version alone need no
    // --export.
    if (request.on && (hasFile || request.from || request.to || request.layout)) {
        error = "--on は他のオプションと一緒には使えません";
    } else if (!request.help && !request.version && !hasFile && !request.on) {
        error = "--export で書き出すファイルを指定してください";
    }
    return request;
}

std::optional<int> RunCommandLine(int argc, char** argv) {
    // argv[0] is skipped; std::min keeps the range valid when argc is 0.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    std::string error;
    const std::optional<ExportRequest> request = ParseCommandLine(args, error);
    if (!request) {
        return std::nullopt;
    }
    // Errors are checked before help, so an unknown option fails even with --help present.
    if (!error.empty()) {
        return Fail(error);
    }
    if (request->help) {
        std::cout << kHelp;
        // The status says whether the text actually reached stdout; a closed pipe gives 2.
        return std::cout.flush() ? 0 : kFailed;
    }
    if (request->version) {
        std::cout << "hiyomicho " HIYOMICHO_VERSION "\n";
        return std::cout.flush() ? 0 : kFailed;
    }
    if (request->on) {
        return SameDay(*request->on);
    }
    return Export(*request, argc, argv);
}
