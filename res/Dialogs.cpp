/*
 * Holds three dialog templates as static data (the about box, the diary window and the splash) and
 * finds one by its resource id; the platform builds the widgets from the chosen template.
 */
#include "DialogTemplate.h"
#include "Resources.h"
#include "resource.h"

namespace {

// All three templates use this face at 9 points, weight 0; DiaryLayout uses the same face name for
// printing.
constexpr std::string_view kFace = "ＭＳ Ｐゴシック";

// The icon control has empty text and an imageId of IDR_MAINFRAME, the group whose images
// Resources::IconImages returns.
const DialogTemplate kAbout{
    IDD_ABOUTBOX, true, 0x80C800C0, 0, 0, 0, 235, 95, "バージョン情報", 9, kFace, 0, false, 0,
    {
        {ControlKind::StaticIcon, IDC_STATIC, "", 10, 60, 20, 20, 0x50000003, 0, IDR_MAINFRAME},
        {ControlKind::Static, IDC_STATIC, "ひよみ帳 Version 1.0.1", 45, 67, 119, 9, 0x50020080},
        {ControlKind::PushButton, IDOK, "OK", 180, 75, 50, 14, 0x50030001},
    }};

const DialogTemplate kDiary{
    IDD_DIARY, true, 0x90CF0040, 0x00040000, 0, 0, 318, 255, "hiyomicho", 9, kFace, 0, false, 1,
    {
        {ControlKind::MonthCalendar, IDC_CALENDAR, "MonthCalendar1", 7, 20, 93, 123, 0x50010000, 0x00020000},
        {ControlKind::Edit, IDC_BODY, "", 104, 18, 207, 230, 0x50A110C4},
        {ControlKind::PushButton, IDC_SAVE, "保存(&S)", 50, 234, 40, 14, 0x50010000},
        {ControlKind::Static, IDC_STATIC, "カレンダ：", 7, 8, 85, 8, 0x50020000},
        {ControlKind::Static, IDC_STATIC, "本文：", 105, 8, 45, 8, 0x50020000},
        {ControlKind::Static, IDC_STATIC, "情報：", 7, 152, 85, 10, 0x50020000},
        {ControlKind::Static, IDC_SIZE_LABEL, "ファイルサイズ：", 10, 162, 80, 10, 0x50020000},
        {ControlKind::Static, IDC_COUNT_LABEL, "ファイル数：", 10, 172, 80, 10, 0x50020000},
        {ControlKind::PushButton, IDC_DELETE, "削除(&D)", 7, 234, 40, 14, 0x50010000},
        {ControlKind::PushButton, IDC_CLEAR, "クリア", 275, 5, 35, 14, 0x50010000},
    }};

// Not in DIALOGEX form and without controls: only a 237 by 48 unit frame with an empty caption.
const DialogTemplate kSplash{IDD_SPLASH, false, 0x80000040, 0, 0, 0, 237, 48, "", 9, kFace, 0, false, 1, {}};

} // namespace

// A linear search over the three templates; the pointer refers to static storage and is null for
// any other id.
const DialogTemplate* Resources::FindDialog(int id) {
    for (const DialogTemplate* t : {&kAbout, &kDiary, &kSplash}) {
        if (t->id == id) {
            return t;
        }
    }
    return nullptr;
}
