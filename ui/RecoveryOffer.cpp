#include "RecoveryOffer.h"

#include "Clock.h"
#include "DayFileStore.h"
#include "DayKey.h"
#include "FileException.h"
#include "MessageBox.h"
#include "RecoveryPlace.h"

#include <algorithm>

#include <vector>

namespace {

// What the day file holds now beside what the recovered text was begun on: a restore over a
// newer save must not go unseen.
QString ChangedLine(const std::string& diaryFolder, const LeftRecovery& left, const std::string& recovered) {
    std::optional<std::string> now;
    try {
        now = DayFileStore(diaryFolder).Peek(DayFileName(left.dayKey));
    } catch (const CFileException&) {
        return QString(); // unreadable: the window's load says so
    }
    if (left.base.Matches(now) || !now || *now == recovered) {
        return QString(); // nothing newer, or nothing that a save could lose
    }
    const QString name = QString::fromStdString(DayFileName(left.dayKey));
    return (left.base.known
                ? QStringLiteral("\n%1 はこの本文を書き始めたあとで、ほかのプログラムで保存されています。")
                : QStringLiteral("\n%1 がこの本文を書き始めたあとで変更されたかどうか分かりません。"))
               .arg(name) +
           QStringLiteral("\n復元して保存すると、いまの %1 の本文はコピーに残します。").arg(name);
}

QString OfferText(const std::string& dayKey, std::size_t size, const QString& changed) {
    return QStringLiteral("保存されていない本文が見つかりました (%1.txt, %2 byte)。")
               .arg(QString::fromStdString(dayKey))
               .arg(size) +
           changed + QStringLiteral("\n復元しますか?");
}

void ReportUnreadable(const std::string& name) {
    MessageBox(nullptr,
               QStringLiteral("保存されていない本文のファイル: %1 を読み込めません。\n"
                              "このファイルには手を付けずに残します。")
                   .arg(QString::fromLocal8Bit(name.c_str())),
               QStringLiteral("エラー"), MB_OK | MB_ICONWARNING);
}

} // namespace

std::optional<RecoveredText> OfferLeftRecoveries(const std::string& diaryFolder) {
    // The diary's recovery place, and the diary folder, where earlier versions kept them.
    std::vector<std::pair<std::string, LeftRecovery>> left;
    // A place that is not the person's own alone may hold anyone's forgery: it is not looked into.
    const std::string place = RecoveryPlace::Trusted(diaryFolder);
    for (const std::string& directory : {place, place == diaryFolder ? std::string() : diaryFolder}) {
        if (directory.empty()) {
            continue;
        }
        for (LeftRecovery& one : FindLeftRecoveries(directory)) {
            left.emplace_back(directory, std::move(one));
        }
    }
    std::stable_sort(left.begin(), left.end(),
                     [](const auto& a, const auto& b) { return a.second.modified > b.second.modified; });

    std::optional<RecoveredText> chosen;
    std::vector<std::string> unreadable;
    for (auto& [directory, one] : left) {
        std::optional<std::string> bytes;
        if (one.problem == LeftRecovery::Problem::None) {
            bytes = ReadLeftRecovery(directory, one);
        }
        int year = 0, month = 0, day = 0;
        if (!bytes || !NearestDateOfDayKey(one.dayKey, Clock::today().year(), year, month, day)) {
            unreadable.push_back(one.name);
            continue;
        }
        if (chosen) {
            continue;
        }
        if (MessageBox(nullptr, OfferText(one.dayKey, bytes->size(), ChangedLine(diaryFolder, one, *bytes)),
                       QStringLiteral("確認"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
            chosen = RecoveredText{std::move(one), directory, QDate(year, month, day), std::move(*bytes)};
        } else {
            // Kept beside the day files, for the person to find.
            KeepLeftRecovery(directory, one, diaryFolder);
        }
    }
    for (const std::string& name : unreadable) {
        ReportUnreadable(name);
    }
    return chosen;
}

void ReportRefusedRecoveryPlace(const std::string& folder) {
    MessageBox(nullptr,
               QStringLiteral("保存されていない本文を置くフォルダー: %1 は、ほかのユーザーのものか、"
                              "ほかのユーザーも書き込めるため使いません。\n"
                              "保存されていない本文は日記のフォルダーに置きます。")
                   .arg(QString::fromLocal8Bit(folder.c_str())),
               QStringLiteral("エラー"), MB_OK | MB_ICONWARNING);
}
