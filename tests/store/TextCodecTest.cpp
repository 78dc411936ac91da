/*
 * Tests TextCodec, which turns byte strings into UTF-16 text and back. It checks that every one-
 * and two-byte string and many random byte strings round-trip exactly, and it holds fixed tables
 * of decodes, encodes and typed-input sanitizing. It also checks that SanitizeInput only lets in
 * text that survives Encode then Decode, and that EncodedLength matches what Encode writes.
 * ExpectExact is the shared check: decode, re-encode, compare the bytes, then compare the
 * predicted length with the byte count.
 */
#include "TextCodec.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Prints each byte as two uppercase hex digits and a space, e.g. bytes 0x82 0xA0 give "82 A0 ".
// The trailing space is why the failure messages put no space before "came back" or "is".
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    // The loop variable is unsigned char, so b >> 4 stays in 0..15 and can never index the table
    // with a negative value, as a signed char could.
    for (unsigned char b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
        s += ' ';
    }
    return s;
}

// No byte string is ever changed by a trip through the text box, and the size label's count is
// what a save writes.
void ExpectExact(const std::string& bytes) {
    const std::u16string text = TextCodec::Decode(bytes);
    const std::string back = TextCodec::Encode(text);
    // ADD_FAILURE rather than ASSERT, so the exhaustive loops go on and report every failing
    // string, not just the first.
    if (back != bytes)
        ADD_FAILURE() << "bytes " << Hex(bytes) << "came back as " << Hex(back);
    if (TextCodec::EncodedLength(text) != bytes.size())
        ADD_FAILURE() << "encoded length of " << Hex(bytes) << "is " << TextCodec::EncodedLength(text);
}

// All 256 single bytes, then all 65536 ordered pairs, so every lead byte is tried before every
// possible following byte.
TEST(TextCodecExhaustiveTest, EverySingleByteAndEveryPairComesBackUnchanged) {
    for (int b = 0; b < 256; ++b)
        ExpectExact(std::string(1, static_cast<char>(b)));
    for (int lead = 0; lead < 256; ++lead)
        for (int trail = 0; trail < 256; ++trail)
            ExpectExact(std::string{static_cast<char>(lead), static_cast<char>(trail)});
}

TEST(TextCodecExhaustiveTest, EveryDecodedCharacterIsKeptOrSurvivesASaveAsItself) {
    // What the box shows is what a save and a reload give back: a character that the decoder makes
    // either stands for kept bytes or has exactly one code of its own.
    for (int lead = 0; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            for (char16_t c : TextCodec::Decode(bytes)) {
                // Decoded text never holds surrogate units, so each char16_t checked here is one
                // whole character.
                ASSERT_FALSE(c >= 0xD800 && c <= 0xDFFF) << Hex(bytes);
                // A kept-byte character encodes back to its raw byte, not to a code of its own, so
                // only the other characters must decode back to themselves.
                if (!TextCodec::IsKeptByteCharacter(c)) {
                    ASSERT_EQ(TextCodec::Decode(TextCodec::Encode(std::u16string(1, c))),
                              std::u16string(1, c))
                        << Hex(bytes);
                }
            }
        }
    }
}

// Random strings made mostly of the bytes that interact: lead bytes, trail bytes, CR, LF, zero.
TEST(TextCodecFuzzTest, RandomByteStringsComeBackUnchanged) {
    static const unsigned char interesting[] = {0x00, 0x0A, 0x0D, 0x81, 0x82, 0x87, 0x9F, 0xE0, 0xED,
                                                0xEE, 0xFA, 0xFC, 0x40, 0x7F, 0x80, 0xA0, 0xA1, 0xDF,
                                                0xFD, 0xFE, 0xFF, 0x5C, 0x90, 0x1A, 0x09};
    // Fixed seeds make every failing string reproducible.
    for (unsigned seed : {1u, 2u, 3u, 42u, 20110905u}) {
        std::mt19937 random(seed);
        for (int i = 0; i < 2000; ++i) {
            // Lengths run from 0 to 64, so the empty string is tried too.
            const int length = static_cast<int>(random() % 65);
            std::string bytes;
            for (int k = 0; k < length; ++k)
                bytes += static_cast<char>(random() % 3 ? interesting[random() % sizeof interesting]
                                                        : static_cast<unsigned char>(random()));
            ExpectExact(bytes);
        }
    }
}

TEST(TextCodecFuzzTest, TrickySequencesComeBackUnchanged) {
    // Bytes() keeps an embedded zero byte inside the string instead of ending it there.
    for (const std::string& bytes : {
             Bytes("\x81\r\n"),         // lead byte before a paragraph break
             Bytes("\r\r\n\n"),         // lone CR, CR LF, lone LF
             Bytes("\x82\xA0\x82"),     // lead byte at the very end
             Bytes("\x87\x90\x9F\x40"), // duplicate code followed by a kanji
             Bytes("\xED\x40\x40"),     // duplicate code followed by ASCII
             Bytes("\x81\x81\x81\x81\x81"),
             Bytes("\x85\x40\x86\x9F"), // well-formed pairs without characters
             Bytes("\x81\x00\x82\x0A"), // lead bytes before zero and LF
             Bytes("\x80\xA0\xFD\xFE\xFF\x81\x7F"),
             Bytes("\xF0\x40\xF9\xFC"), // user-defined area
         })
        ExpectExact(bytes);
}

// A row is checked in both directions, so its bytes and text must be an exact pair.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

// Gives gtest the row name, so failures name the case instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class TextCodecDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(TextCodecDecodeTest, DecodesToTheExpectedText) {
    EXPECT_EQ(TextCodec::Decode(GetParam().bytes), GetParam().text);
    EXPECT_EQ(TextCodec::Encode(GetParam().text), GetParam().bytes);
}

// Traced from the rows: CR LF decodes to U+2029, a lone LF to U+2028, and a byte kept as is to
// U+F700 plus the byte, so a lone CR (0x0D) becomes U+F70D. A lead byte followed by LF is kept
// alone: 0x81 then LF gives U+F781 then U+2028. The lambda names each test after its row, so names
// must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Known, TextCodecDecodeTest,
    testing::Values(
        DecodeCase{"Hiragana", "\x82\xA0", u"\u3042"}, DecodeCase{"Kanji", "\x93\xFA\x8B\x4C", u"日記"},
        DecodeCase{"HalfWidthKatakana", "\xB1", u"\uFF71"}, DecodeCase{"Ascii", "abc\\~", u"abc\\~"},
        DecodeCase{"TabAndCtrlZStayThemselves", "\t\x1A", u"\t\u001A"},
        DecodeCase{"CrLfIsAParagraphBreak", "a\r\nb", u"a\u2029b"},
        DecodeCase{"LoneLfIsALineBreak", "a\nb", u"a\u2028b"},
        DecodeCase{"LoneCrIsKept", "a\rb", u"a\uF70Db"},
        DecodeCase{"ZeroByteIsKept", Bytes("a\0b"), u"a\uF700b"},
        DecodeCase{"NecDuplicateIsKept", "\x87\x90", u"\uF787\uF790"},
        DecodeCase{"NecSelectedIbmDuplicateIsKept", "\xED\x40", u"\uF7ED\uF740"},
        DecodeCase{"BytesWithoutCharacterAreKept", "\x80\xA0\xFD", u"\uF780\uF7A0\uF7FD"},
        DecodeCase{"LeadByteBeforeLfStandsAlone", "\x81\n", u"\uF781\u2028"},
        DecodeCase{"LeadByteAtTheEndStandsAlone", "\x82", u"\uF782"},
        DecodeCase{"UserDefinedArea", "\xF0\x40", u"\uE000"}, DecodeCase{"WaveDash", "\x81\x60", u"\uFF5E"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// One direction only: text without an exact code maps to a chosen code or to '?', so these rows
// need not decode back to their text.
struct EncodeCase {
    const char* name;
    std::u16string text;
    std::string bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

class TextCodecEncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(TextCodecEncodeTest, EncodesToTheExpectedBytes) {
    EXPECT_EQ(TextCodec::Encode(GetParam().text), GetParam().bytes);
    // The length is checked against the expected bytes as well, so it has to count best-fit codes
    // and question marks the same way Encode writes them.
    EXPECT_EQ(TextCodec::EncodedLength(GetParam().text), GetParam().bytes.size());
}

// A supplementary character is two UTF-16 units yet becomes a single '?', e.g. "a", U+1F600, "b"
// (four units) gives the three bytes "a?b". Each unpaired surrogate becomes its own '?'.
INSTANTIATE_TEST_SUITE_P(
    BestFitAndReplacement, TextCodecEncodeTest,
    testing::Values(EncodeCase{"WaveDashToFullWidthTilde", u"\u301C", "\x81\x60"},
                    EncodeCase{"DoubleVerticalLine", u"\u2016", "\x81\x61"},
                    EncodeCase{"MinusSign", u"\u2212", "\x81\x7C"}, EncodeCase{"Cent", u"\u00A2", "\x81\x91"},
                    EncodeCase{"Pound", u"\u00A3", "\x81\x92"}, EncodeCase{"NotSign", u"\u00AC", "\x81\xCA"},
                    EncodeCase{"EmDash", u"\u2014", "\x81\x5C"},
                    EncodeCase{"SupplementaryCharacterIsOneQuestionMark", u"a\U0001F600b", "a?b"},
                    EncodeCase{"LoneHighSurrogate", std::u16string{u'a', char16_t(0xD83D), u'b'}, "a?b"},
                    EncodeCase{"LoneLowSurrogate", std::u16string{u'a', char16_t(0xDE00)}, "a?"},
                    EncodeCase{"HighSurrogateAtTheEnd", std::u16string{char16_t(0xD83D)}, "?"},
                    EncodeCase{"CharacterWithoutCode", u"\u00E9\u4E02", "??"},
                    EncodeCase{"LineBreaks", u"a\u2029b\u2028c", "a\r\nb\nc"}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return info.param.name; });

struct SanitizeCase {
    const char* name;
    std::u16string typed;
    std::u16string entered;
};

void PrintTo(const SanitizeCase& c, std::ostream* os) {
    *os << c.name;
}

class TextCodecSanitizeTest : public testing::TestWithParam<SanitizeCase> {};

TEST_P(TextCodecSanitizeTest, TypedTextBecomesWhatASaveGivesBack) {
    // The result is what the editor would hold after typing or pasting `typed`.
    const std::u16string entered = TextCodec::SanitizeInput(GetParam().typed);
    EXPECT_EQ(entered, GetParam().entered);
    // Whatever enters the box survives a save and a reload unchanged.
    EXPECT_EQ(TextCodec::Decode(TextCodec::Encode(entered)), entered);
}

// A pasted CR LF, lone LF or lone CR all become U+2029, while a typed U+2028 stays as it is. Typed
// kept-byte characters (U+F700 to U+F7FF) and a typed zero become '?', since they would otherwise
// be written as raw bytes.
INSTANTIATE_TEST_SUITE_P(
    Typed, TextCodecSanitizeTest,
    testing::Values(
        SanitizeCase{"JapaneseUnchanged", u"日記をつける。ｶﾀｶﾅ", u"日記をつける。ｶﾀｶﾅ"},
        SanitizeCase{"WaveDashBecomesFullWidthTilde", u"1\u301C2", u"1\uFF5E2"},
        SanitizeCase{"EmDashBecomesHorizontalBar", u"\u2014", u"\u2015"},
        SanitizeCase{"EmojiBecomesOneQuestionMark", u"a\U0001F600b", u"a?b"},
        SanitizeCase{"LoneSurrogatesBecomeQuestionMarks", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
                     u"??"},
        SanitizeCase{"TypedKeptByteCharactersBecomeQuestionMarks", u"x\uF781\uF700\uF7FF", u"x???"},
        SanitizeCase{"TypedZeroBecomesQuestionMark", std::u16string{u'a', u'\0'}, u"a?"},
        SanitizeCase{"CharacterWithoutCodeBecomesQuestionMark", u"caf\u00E9", u"caf?"},
        SanitizeCase{"LineBreaksStay", u"a\u2029b\u2028c", u"a\u2029b\u2028c"},
        SanitizeCase{"PastedLineBreaksBecomeParagraphBreaks", u"a\r\nb\nc\rd", u"a\u2029b\u2029c\u2029d"},
        SanitizeCase{"UserDefinedAreaStays", u"\uE000\uE757", u"\uE000\uE757"},
        SanitizeCase{"TabStays", u"a\tb", u"a\tb"}),
    [](const testing::TestParamInfo<SanitizeCase>& info) { return info.param.name; });

TEST(TextCodecSanitizeFuzzTest, WhateverEntersTheBoxSurvivesASaveAndAReload) {
    // Stable means that a save and reload give back exactly what entered, and that sanitizing it
    // again changes nothing.
    auto expectStable = [](const std::u16string& typed) {
        const std::u16string entered = TextCodec::SanitizeInput(typed);
        if (TextCodec::Decode(TextCodec::Encode(entered)) != entered ||
            TextCodec::SanitizeInput(entered) != entered)
            ADD_FAILURE() << "unstable after typing " << typed.size() << " units starting with "
                          << int(typed[0]);
    };
    // Every single UTF-16 unit, including lone surrogates, zero and the whole kept-byte range.
    for (unsigned c = 0; c < 0x10000; ++c)
        expectStable(std::u16string(1, static_cast<char16_t>(c)));
    std::mt19937 random(11);
    for (int i = 0; i < 5000; ++i) {
        std::u16string typed;
        // The length is at least 1, so typed[0] in the failure message always exists.
        const int length = 1 + static_cast<int>(random() % 16);
        for (int k = 0; k < length; ++k)
            typed += random() % 4 ? static_cast<char16_t>(random() & 0xFFFF) : (random() % 2 ? u'\r' : u'\n');
        expectStable(typed);
    }
}

TEST(TextCodecLengthTest, EncodedLengthIsTheSizeOfTheEncodedBytesForRandomTexts) {
    static const char16_t interesting[] = {u'a',   u'\u3042', u'\u2029', u'\u2028', u'\uFF71', 0xD83D, 0xDE00,
                                           0xF781, 0xF700,    u'\u301C', u'\u00E9', u'\uE000', u'\t',  u'\r'};
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        std::u16string text;
        const int length = static_cast<int>(random() % 65);
        // Half the units come from the pool of special cases and half are arbitrary 16-bit values,
        // surrogates included.
        for (int k = 0; k < length; ++k)
            text += random() % 2 ? interesting[random() % std::size(interesting)]
                                 : static_cast<char16_t>(random() & 0xFFFF);
        ASSERT_EQ(TextCodec::EncodedLength(text), TextCodec::Encode(text).size());
    }
}

// Checks both edges of U+F700..U+F7FF from just inside and just outside; U+E000, where the
// user-defined area starts, is not kept.
TEST(TextCodecLengthTest, KeptByteCharactersAreExactlyTheirRange) {
    EXPECT_FALSE(TextCodec::IsKeptByteCharacter(0xF6FF));
    EXPECT_TRUE(TextCodec::IsKeptByteCharacter(0xF700));
    EXPECT_TRUE(TextCodec::IsKeptByteCharacter(0xF7FF));
    EXPECT_FALSE(TextCodec::IsKeptByteCharacter(0xF800));
    EXPECT_FALSE(TextCodec::IsKeptByteCharacter(0xE000));
}

} // namespace
