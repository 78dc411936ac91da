/*
 * Checks the string table and the dialog templates from Resources against exact texts, positions,
 * sizes and style words. Strings and dialogs are looked up by number separately, so one number can
 * name both a string and a dialog. expectFrame checks a dialog's own fields and expectControls
 * checks its controls in order. The about box test also requires its controls to sit below the
 * banner strip.
 */
#include "Resources.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Texts are compared byte for byte as UTF-8.
TEST(StringTable, TextsExactly) {
    struct Row {
        int id;
        const char* text;
    };
    const Row rows[] = {
        {IDS_ABOUTBOX, "ひよみ帳 のバージョン情報(&A)..."},
        {IDS_TIP_CALENDAR, "書き込みまたは読み込みたい日を選択してください"},
        {IDS_TIP_BODY, "ここに日記の本文を記入します"},
        {IDS_TIP_SAVE, "現在編集中の日記を保存します"},
        {IDS_TIP_DELETE, "選択された日記データの削除を行います"},
        {IDS_TIP_CLEAR, "テキストボックスの日記をクリアします"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Resources::LoadString(r.id), r.text) << r.id;
    }
}

TEST(StringTable, AboutEntryHasAsciiBlankAndThreeAsciiFullStops) {
    std::string s = Resources::LoadString(IDS_ABOUTBOX);
    // The prefix length is the UTF-8 byte length of the name plus one, so the byte after the name
    // must be an ASCII space.
    EXPECT_EQ(s.substr(0, std::string("ひよみ帳").size() + 1), "ひよみ帳 ");
    EXPECT_TRUE(s.ends_with("(&A)..."));
    EXPECT_EQ(s.find("…"), std::string::npos);
    EXPECT_EQ(s.find("　"), std::string::npos); // no ideographic space
}

// A number with no string gives an empty string rather than an error.
TEST(StringTable, NumbersWithoutAStringGiveEmpty) {
    for (int id : {0, 100, 104, 107, 109, 128, 134}) {
        EXPECT_EQ(Resources::LoadString(id), "") << id;
    }
}

// Number 102 is both a string and a dialog; each lookup finds only its own kind.
TEST(ResourceNumbers, String102AndDialog102AreDifferentResources) {
    EXPECT_EQ(Resources::LoadString(102), "書き込みまたは読み込みたい日を選択してください");
    const DialogTemplate* d = Resources::FindDialog(102);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, "hiyomicho");
    EXPECT_EQ(d->controls.size(), 10u);
    // A string number that is no dialog's gives no dialog, and the reverse.
    EXPECT_EQ(Resources::FindDialog(IDS_ABOUTBOX), nullptr);
    EXPECT_EQ(Resources::FindDialog(IDB_BANNER), nullptr);
    EXPECT_EQ(Resources::LoadString(IDD_SPLASH), "");
}

struct ControlRow {
    ControlKind kind;
    int id;
    const char* text;
    int x, y, cx, cy;
    std::uint32_t style;
    std::uint32_t exStyle;
};

// The count is asserted first so that a mismatch stops before the rows are indexed; the controls
// must match in order.
void expectControls(const DialogTemplate& d, const std::vector<ControlRow>& rows) {
    ASSERT_EQ(d.controls.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const DialogControl& c = d.controls[i];
        const ControlRow& r = rows[i];
        EXPECT_EQ(c.kind, r.kind);
        EXPECT_EQ(c.id, r.id);
        EXPECT_EQ(c.text, r.text);
        EXPECT_EQ(c.x, r.x);
        EXPECT_EQ(c.y, r.y);
        EXPECT_EQ(c.cx, r.cx);
        EXPECT_EQ(c.cy, r.cy);
        EXPECT_EQ(c.style, r.style);
        EXPECT_EQ(c.exStyle, r.exStyle);
    }
}

// Every dialog sits at 0,0 with a 9-point font. Weight, italic and charset are checked only for
// extended templates, since the classic template layout has no fields for them.
void expectFrame(const DialogTemplate& d, bool extended, std::uint32_t style, std::uint32_t exStyle, int cx,
                 int cy, const char* caption, int charset) {
    EXPECT_EQ(d.extended, extended);
    EXPECT_EQ(d.style, style);
    EXPECT_EQ(d.exStyle, exStyle);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.cx, cx);
    EXPECT_EQ(d.cy, cy);
    EXPECT_EQ(d.caption, caption);
    EXPECT_EQ(d.fontPointSize, 9);
    EXPECT_EQ(d.fontFace, "ＭＳ Ｐゴシック");
    if (extended) {
        EXPECT_EQ(d.fontWeight, 0);
        EXPECT_FALSE(d.fontItalic);
        EXPECT_EQ(d.fontCharset, charset);
    }
}

TEST(DialogTemplates, Diary) {
    const DialogTemplate* d = Resources::FindDialog(IDD_DIARY);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->id, IDD_DIARY);
    // Extended template, raw style 0x90CF0040 and extended style 0x00040000, 318 x 255 dialog
    // units, charset 1.
    expectFrame(*d, true, 0x90CF0040, 0x00040000, 318, 255, "hiyomicho", 1);
    expectControls(
        *d, {
                {ControlKind::MonthCalendar, IDC_CALENDAR, "MonthCalendar1", 7, 20, 93, 123, 0x50010000,
                 0x00020000},
                {ControlKind::Edit, IDC_BODY, "", 104, 18, 207, 230, 0x50A110C4, 0},
                {ControlKind::PushButton, IDC_SAVE, "保存(&S)", 50, 234, 40, 14, 0x50010000, 0},
                {ControlKind::Static, -1, "カレンダ：", 7, 8, 85, 8, 0x50020000, 0},
                {ControlKind::Static, -1, "本文：", 105, 8, 45, 8, 0x50020000, 0},
                {ControlKind::Static, -1, "情報：", 7, 152, 85, 10, 0x50020000, 0},
                {ControlKind::Static, IDC_SIZE_LABEL, "ファイルサイズ：", 10, 162, 80, 10, 0x50020000, 0},
                {ControlKind::Static, IDC_COUNT_LABEL, "ファイル数：", 10, 172, 80, 10, 0x50020000, 0},
                {ControlKind::PushButton, IDC_DELETE, "削除(&D)", 7, 234, 40, 14, 0x50010000, 0},
                {ControlKind::PushButton, IDC_CLEAR, "クリア", 275, 5, 35, 14, 0x50010000, 0},
            });
}

TEST(DialogTemplates, AboutBox) {
    const DialogTemplate* d = Resources::FindDialog(IDD_ABOUTBOX);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->id, IDD_ABOUTBOX);
    expectFrame(*d, true, 0x80C800C0, 0, 235, 95, "バージョン情報", 0);
    expectControls(*d, {
                           {ControlKind::StaticIcon, -1, "", 10, 60, 20, 20, 0x50000003, 0},
                           {ControlKind::Static, -1, "ひよみ帳 Version 1.0.1", 45, 67, 119, 9, 0x50020080, 0},
                           {ControlKind::PushButton, IDOK, "OK", 180, 75, 50, 14, 0x50030001, 0},
                       });
    // The icon control shows the main frame icon.
    EXPECT_EQ(d->controls[0].imageId, IDR_MAINFRAME);
    for (const DialogControl& c : d->controls) {
        // Every control starts at y 60 or lower on the dialog, below the banner strip.
        EXPECT_GE(c.y, 60) << "the top strip belongs to the banner picture";
    }
}

// The splash dialog uses a classic template with an empty caption and no controls, so only the
// frame fields shared by both layouts are compared.
TEST(DialogTemplates, SplashIsAClassicTemplateWithoutControls) {
    const DialogTemplate* d = Resources::FindDialog(IDD_SPLASH);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->id, IDD_SPLASH);
    expectFrame(*d, false, 0x80000040, 0, 237, 48, "", 0);
    EXPECT_TRUE(d->controls.empty());
}

} // namespace
