// What the search takes for equal in Japanese text, and where in the text a match lies.
#include "TextFolding.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// start and length count UTF-16 units of the original text, not of the folded text; e.g. "01時" is
// found at 6 with length 3 in "ＡＢＣ会議は０１時".
struct MatchCase {
    const char* name;
    std::u16string text;
    std::u16string query;
    std::size_t start; // in the text; with length 0: no match
    std::size_t length;
};

void PrintTo(const MatchCase& row, std::ostream* out) {
    *out << row.name;
}

// Kept bytes come only from decoding bytes that are no text.
std::u16string Decoded(const std::string& bytes) {
    // Builds text through the codec, so it holds kept-byte characters exactly as the editor would
    // show them.
    return TextCodec::Decode(bytes);
}

// Spans measure the original text, so they can differ from the query's length: "ガッコウ" (4 units)
// matches all 5 units of "ｶﾞｯｺｳ", and the 5-unit query "ｶﾞｯｺｳ" matches the 4 units "ガッコウ" at 3.
const MatchCase kCases[] = {
    {"LatinEitherCase", u"Hello World", u"wORLD", 6, 5},
    {"FullWidthLatinAndDigits", u"ＡＢＣ会議は０１時", u"abc", 0, 3},
    {"HalfWidthQueryFindsFullWidthDigits", u"ＡＢＣ会議は０１時", u"01時", 6, 3},
    {"FullWidthQueryFindsAscii", u"meeting 10am", u"ＭＥＥＴＩＮＧ", 0, 7},
    {"IdeographicSpaceIsASpace", u"春　休み", u"春 休", 0, 3},
    {"HalfWidthKatakanaIsKatakana", u"ｶﾀｶﾅで書く", u"カタカナ", 0, 4},
    {"KatakanaQueryFindsHalfWidth", u"今日はｺｰﾋｰ", u"コーヒー", 3, 4},
    {"HalfWidthVoicedPairIsOneKana", u"ｶﾞｯｺｳへ", u"ガッコウ", 0, 5},
    {"VoicedKanaQueryFindsHalfWidthPair", u"ﾊﾟﾝを買う", u"パン", 0, 3},
    {"HalfWidthQueryFindsVoicedKana", u"学校のガッコウ", u"ｶﾞｯｺｳ", 3, 4},
    {"SeparateFullWidthMarkVoices", u"カ゛ラス", u"ガラス", 0, 4},
    {"VoicedIsNotUnvoiced", u"ガラス", u"カラス", 0, 0},
    {"UnvoicedQueryDoesNotFindHalfWidthVoiced", u"ｶﾞﾗｽ", u"ｶﾗｽ", 0, 0},
    {"VuFromHalfWidth", u"ｳﾞｧｲｵﾘﾝ", u"ヴァイオリン", 0, 7},
    {"HiraganaIsKatakana", u"ひよみ帳を開く", u"ヒヨミ", 0, 3},
    {"KatakanaIsHiragana", u"ヒヨミ帳", u"ひよみ", 0, 3},
    {"HalfWidthPunctuation", u"｢朝｣", u"「朝」", 0, 3},
    {"KanjiExactly", u"日記と日誌", u"日誌", 3, 2},
    {"NoMatchAcrossParagraphBreak", u"春が\u2029来た", u"が来", 0, 0},
    {"NoMatchAcrossLineBreak", u"春が\u2028来た", u"が来", 0, 0},
    {"QueryWithABreakFindsNothing", u"春が\u2029来た", u"が\u2029来", 0, 0},
    {"MatchOnTheSecondLine", u"一行目\u2029二行目", u"二行", 4, 2},
    {"EmptyQueryFindsNothing", u"anything", u"", 0, 0},
    {"KeptBytesNeverMatch",
     Decoded("ab\x81\x20"
             "cd"),
     u"b\uF781", 0, 0},
    {"KeptBytePairNeverMatchesItsCharacters", Decoded("x\xED\x40y"), Decoded("\xED\x40"), 0, 0},
    {"TextAroundKeptBytesMatches",
     Decoded("ab\xFF"
             "cd"),
     u"CD", 3, 2},
    {"GreekCase", u"ΑΒΓ", u"αβγ", 0, 3},
};

class MatchTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTable, FirstMatch) {
    const MatchCase& row = GetParam();
    // The query is folded once by FoldQuery; FindFirst maps the match back to a span in the
    // original text.
    const TextFolding::Span span = TextFolding::FindFirst(row.text, TextFolding::FoldQuery(row.query));
    EXPECT_EQ(span.length, row.length);
    // The table does not fix where a failed search reports its start, so start is compared only
    // when a match is expected.
    if (row.length != 0) {
        EXPECT_EQ(span.start, row.start);
    }
}

INSTANTIATE_TEST_SUITE_P(Folding, MatchTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Folding, OriginsLeadBackThroughCombinedMarks) {
    std::vector<std::uint32_t> origins;
    // There is one origin per folded unit plus a final entry for the input's length. For "aｶﾞb" (4
    // units), a comes from 0, が from 1 (the mark at 2 is absorbed), b from 3, and the end is 4.
    const std::u16string folded = TextFolding::Fold(u"aｶﾞb", &origins);
    EXPECT_EQ(folded, u"aがb");
    EXPECT_EQ(origins, (std::vector<std::uint32_t>{0, 1, 3, 4}));
}

TEST(Find, AsTheStandardFindOnRandomTexts) {
    std::mt19937 random(5);
    const std::u16string alphabet = u"あいの日ab";
    for (int i = 0; i < 20000; ++i) {
        // Texts run from 0 to 39 units and queries from 1 to 4, so empty texts, queries longer
        // than the text and no-match (npos) results all occur.
        std::u16string text(random() % 40, u' ');
        for (char16_t& c : text)
            c = alphabet[random() % alphabet.size()];
        std::u16string query(1 + random() % 4, u' ');
        for (char16_t& c : query)
            c = alphabet[random() % alphabet.size()];
        ASSERT_EQ(TextFolding::Find(text, query), std::u16string_view(text).find(query)) << i;
    }
}

// The search folds day files straight from their bytes; that must be what folding the decoded
// text gives, byte sequence for byte sequence.
TEST(FoldingBytes, EveryPairOfBytesAsFoldingTheDecodedText) {
    // Counting mismatches gives a single failure line instead of up to 65536.
    int differing = 0;
    for (unsigned p = 0; p < 0x10000; ++p) {
        const std::string bytes{static_cast<char>(p >> 8), static_cast<char>(p & 0xFF)};
        // Folding the bytes directly must equal decoding them first and then folding.
        differing += TextFolding::FoldBytes(bytes) != TextFolding::Fold(TextCodec::Decode(bytes));
    }
    EXPECT_EQ(differing, 0);
}

TEST(FoldingBytes, RandomTextsAsFoldingTheDecodedText) {
    // Bytes that start, end and break pairs and lines, half-width kana and their voiced marks.
    const std::string alphabet =
        std::string("\x00\r\n\t a\x7F\x80\x81\x82\x83\x9F\xA0\xB6\xDE\xDF\xE0\xED\xEF"
                    "\xFA\xFC\xFD\xFF\x40\x4B\x5C\xA4\xCC",
                    28);
    std::mt19937 random(42);
    for (int i = 0; i < 20000; ++i) {
        std::string bytes(random() % 24, '\0');
        for (char& c : bytes)
            c = alphabet[random() % alphabet.size()];
        ASSERT_EQ(TextFolding::FoldBytes(bytes), TextFolding::Fold(TextCodec::Decode(bytes))) << i;
    }
}

} // namespace
