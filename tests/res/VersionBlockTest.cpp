/*
 * Checks the program's version resource by parsing it with ReadVersionBlock. The tests cover the
 * fixed part's version numbers and flags, the string table entries in order, and the translation.
 * The about box's version text must agree with the block. A further test damages one length and
 * expects the reader to throw. The root is read from a prefix whose length is the block's own
 * first two bytes, because the resource is longer than the root.
 */
#include "Resources.h"
#include "VersionBlockReader.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Little-endian: builds from byte 3 down to byte 0, so bytes BD 04 EF FE give 0xFEEF04BD. There is
// no bounds check.
std::uint32_t u32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

TEST(VersionBlock, IsTheResourceSizeWithTheRootBlockFirstAndZerosAfter) {
    std::string_view block = Resources::VersionBlock();
    // The resource is 852 bytes; the root's length field says 620, and every byte after that must
    // be zero.
    ASSERT_EQ(block.size(), 852u);
    VersionNode root = ReadVersionBlock(
        block.substr(0, static_cast<unsigned char>(block[0]) | static_cast<unsigned char>(block[1]) << 8));
    EXPECT_EQ(root.length, 620u);
    for (std::size_t i = root.length; i < block.size(); ++i) {
        ASSERT_EQ(block[i], '\0') << "at " << i;
    }
}

class VersionBlockContent : public ::testing::Test {
protected:
    void SetUp() override {
        std::string_view block = Resources::VersionBlock();
        // Fails the test in SetUp if the block cannot hold the 2-byte length.
        ASSERT_GE(block.size(), 2u);
        root = ReadVersionBlock(block.substr(0, static_cast<unsigned char>(block[0]) |
                                                    static_cast<unsigned char>(block[1]) << 8));
    }
    VersionNode root;
};

TEST_F(VersionBlockContent, FixedPartHoldsVersionFlagsAndKind) {
    EXPECT_EQ(root.key, u"VS_VERSION_INFO");
    EXPECT_EQ(root.type, 0);
    ASSERT_EQ(root.valueLength, 52);
    const std::string& f = root.value;
    EXPECT_EQ(u32(f, 0), 0xFEEF04BDu);  // signature
    EXPECT_EQ(u32(f, 4), 0x00010000u);  // structure version
    EXPECT_EQ(u32(f, 8), 0x00010000u);  // file version 1.0
    // The high half 0x0001 is 1 and the low half 0x0018 is 24.
    EXPECT_EQ(u32(f, 12), 0x00010018u); // .1.24
    EXPECT_EQ(u32(f, 16), 0x00010000u); // product version
    EXPECT_EQ(u32(f, 20), 0x00010018u);
    EXPECT_EQ(u32(f, 24), 0x3Fu); // flags mask
    EXPECT_EQ(u32(f, 28), 0u);    // flags
    EXPECT_EQ(u32(f, 32), 4u);    // 32-bit Windows
    EXPECT_EQ(u32(f, 36), 1u);    // application
    EXPECT_EQ(u32(f, 40), 0u);    // subtype
    EXPECT_EQ(u32(f, 44), 0u);    // date
    EXPECT_EQ(u32(f, 48), 0u);
}

TEST_F(VersionBlockContent, HoldsOneStringTableAndOneTranslation) {
    ASSERT_EQ(root.children.size(), 2u);
    const VersionNode& strings = root.children[0];
    EXPECT_EQ(strings.key, u"StringFileInfo");
    EXPECT_EQ(strings.type, 1);
    EXPECT_EQ(strings.valueLength, 0);
    ASSERT_EQ(strings.children.size(), 1u);
    EXPECT_EQ(strings.children[0].key, u"041104b0");

    const VersionNode& vars = root.children[1];
    EXPECT_EQ(vars.key, u"VarFileInfo");
    ASSERT_EQ(vars.children.size(), 1u);
    const VersionNode& translation = vars.children[0];
    EXPECT_EQ(translation.key, u"Translation");
    EXPECT_EQ(translation.type, 0);
    ASSERT_EQ(translation.valueLength, 4);
    // Two little-endian 16-bit values, 0x0411 and 0x04B0; they match the table key "041104b0".
    EXPECT_EQ(translation.value, std::string("\x11\x04\xB0\x04", 4)); // 0x0411, 1200
}

TEST_F(VersionBlockContent, StringTableHoldsTheTextsInOrder) {
    const VersionNode* table = root.child(u"StringFileInfo");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->children.size(), 1u);
    const std::vector<std::pair<std::u16string, std::u16string>> expected{
        {u"Comments", u"カレンダー操作の日記帳です"},
        {u"FileDescription", u"ひよみ帳"},
        {u"FileVersion", u"1, 0, 1, 24"},
        {u"InternalName", u"hiyomicho"},
        {u"OriginalFilename", u"hiyomicho.exe"},
        {u"ProductName", u"hiyomicho app"},
        {u"ProductVersion", u"1, 0, 1, 24"},
    };
    const auto& entries = table->children[0].children;
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].key, expected[i].first);
        EXPECT_EQ(entries[i].type, 1);
        EXPECT_EQ(entries[i].text(), expected[i].second);
        // valueLength counts the terminator, so "ひよみ帳" has a valueLength of 5.
        EXPECT_EQ(entries[i].valueLength, expected[i].second.size() + 1); // with the terminator
    }
}

// ms 0x00010000 gives "1.0" and ls >> 16 gives ".1", so the expected text ends in "1.0.1"; the low
// half of ls (24) is not shown.
TEST_F(VersionBlockContent, AboutBoxShowsTheFirstThreeNumbersOfTheBlocksVersion) {
    std::uint32_t ms = u32(root.value, 8);
    std::uint32_t ls = u32(root.value, 12);
    std::string shown = "ひよみ帳 Version " + std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) +
                        "." + std::to_string(ls >> 16);
    const DialogTemplate* about = Resources::FindDialog(IDD_ABOUTBOX);
    ASSERT_NE(about, nullptr);
    ASSERT_EQ(about->controls.size(), 3u);
    EXPECT_EQ(about->controls[1].text, shown);
    EXPECT_EQ(ls & 0xFFFF, 24u); // the build number is only in the block
}

TEST(VersionBlockReader, RejectsALengthThatOverrunsItsParent) {
    std::string block(Resources::VersionBlock().substr(0, 620));
    ASSERT_NO_THROW(ReadVersionBlock(block));
    // The first string of the table starts after the root (40 + 52), StringFileInfo (36) and the
    // table's own header (24).
    std::size_t comments = 92 + 36 + 24;
    // The length becomes 0x01FF (511), which runs past the end of the table, so readNode throws.
    block[comments] = '\xFF';
    block[comments + 1] = '\x01';
    EXPECT_THROW(ReadVersionBlock(block), std::runtime_error);
}

} // namespace
