/*
 * Checks that a stored fixture holding awkward bytes survives DayFileStore's Load, TextCodec's
 * Decode and Encode, and DayFileStore's Save without a single byte changing. The first test checks
 * that the fixture still holds each case. The second runs the round trip: it loads, decodes,
 * re-encodes and saves to a temporary folder, then compares against the original bytes.
 */
#include "DayFileStore.h"
#include "StoreTestSupport.h"
#include "TextCodec.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The macro and "/store" are adjacent string literals, so they join into one path at compile time.
const std::string kFixtureDirectory = HIYOMICHO_TEST_DATA "/store";
const std::string kFixtureName = "every-kind-of-byte.txt";

bool Contains(const std::string& bytes, const std::string& part) {
    return bytes.find(part) != std::string::npos;
}

TEST(EveryKindOfByteTest, FixtureHoldsEveryKindOfByte) {
    // Guards the fixture itself: regenerating it must not lose one of the cases it stands for.
    const std::string bytes = ReadBytes(kFixtureDirectory + "/" + kFixtureName);
    EXPECT_TRUE(Contains(bytes, "\x82\xD0\x82\xE6\x82\xDD\x92\xA0")); // ひよみ帳
    EXPECT_TRUE(Contains(bytes, "line\n"));
    EXPECT_TRUE(Contains(bytes, "line\rafter"));
    // Bytes is needed here because a std::string built from a plain literal would stop at the zero
    // byte.
    EXPECT_TRUE(Contains(bytes, Bytes("zero\0byte")));
    EXPECT_TRUE(Contains(bytes, "\x80 \xA0 \xFD"));
    EXPECT_TRUE(Contains(bytes, "\x87\x90"));
    EXPECT_TRUE(Contains(bytes, "\xED\x40"));
    EXPECT_TRUE(Contains(bytes, "\x1A"));
    // Requires a 5000-byte run beginning at the marker with CR LF directly before and after it. In
    // other words, the fixture has one long line of exactly that length.
    EXPECT_TRUE(Contains(bytes, "\r\n" +
                                    std::string(bytes.substr(bytes.find("\x93\xFA\x8B\x4C"
                                                                        "ab"),
                                                             5000)) +
                                    "\r\n"));
    // The file must end on this byte, with no line break after it.
    EXPECT_EQ(bytes.back(), '\x82');
}

TEST(EveryKindOfByteTest, LoadDecodeEncodeSaveGivesTheFileBackByteForByte) {
    const std::string original = ReadBytes(kFixtureDirectory + "/" + kFixtureName);
    const std::string loaded = DayFileStore(kFixtureDirectory).Load(kFixtureName);
    ASSERT_EQ(loaded, original);

    const std::u16string text = TextCodec::Decode(loaded);
    EXPECT_NE(text.find(u"ひよみ帳のテスト"), std::u16string::npos);
    EXPECT_NE(text.find(u'\u2029'), std::u16string::npos);
    EXPECT_NE(text.find(u'\u2028'), std::u16string::npos);
    // At least one decoded character must stand for a byte kept as it was, not for a real
    // character.
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), TextCodec::IsKeptByteCharacter));
    // The encoded length must match the file's size before anything is written.
    EXPECT_EQ(TextCodec::EncodedLength(text), original.size());

    TemporaryDirectory dir;
    DayFileStore store(dir.Path());
    store.Save("110905.txt", TextCodec::Encode(text));
    EXPECT_EQ(ReadBytes(dir.File("110905.txt")), original);
    EXPECT_EQ(store.Load("110905.txt"), original);
}

} // namespace
