// What a screen reader calls a control with a given text: mnemonic marks and a label's colon aside.
#include "DialogControlFactory.h"

#include <gtest/gtest.h>

namespace {

TEST(AccessibleName, MnemonicMarksAndTheLabelsColonLeftOut) {
    const struct {
        const char* text;
        const char* name;
    } rows[] = {
        {"保存(&S)", "保存"}, // a Japanese mnemonic goes whole
        {"削除(&D)", "削除"},
        {"クリア", "クリア"},
        {"本文：", "本文"}, // full-width colon
        {"Name:", "Name"},
        {"&Open", "Open"},
        {"A && B", "A & B"}, // a doubled mark is a plain &
        {"(&&x)", "(&x)"},   // not a mnemonic
        {"ひよみ帳 のバージョン情報(&A)...", "ひよみ帳 のバージョン情報..."},
        {"", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AccessibleNameOf(QString::fromUtf8(row.text)).toStdString(), row.name) << row.text;
    }
}

} // namespace
