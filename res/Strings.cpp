/*
 * Holds the six string resources as number and text pairs; LoadString scans them in order and
 * returns a copy of the first match.
 */
#include "Resources.h"
#include "resource.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, std::string_view>, 6> kStrings{{
    {IDS_ABOUTBOX, "ひよみ帳 のバージョン情報(&A)..."},
    {IDS_TIP_CALENDAR, "書き込みまたは読み込みたい日を選択してください"},
    {IDS_TIP_BODY, "ここに日記の本文を記入します"},
    {IDS_TIP_SAVE, "現在編集中の日記を保存します"},
    {IDS_TIP_DELETE, "選択された日記データの削除を行います"},
    {IDS_TIP_CLEAR, "テキストボックスの日記をクリアします"},
}};

} // namespace

std::string Resources::LoadString(int id) {
    for (const auto& [number, text] : kStrings) {
        if (number == id) {
            return std::string(text);
        }
    }
    // Unknown numbers give an empty string.
    return {};
}
