/*
 * Tests the DIB and icon-image decoders and the icon-file directory reader. Small bitmaps are
 * built byte by byte with makeDib, put16 and put32, then checked pixel by pixel. The program's own
 * banner and icon resources are then decoded and checked for size, colour and transparency. A
 * table of one-field spoilers and a random-damage loop check that malformed input gives empty
 * Pixels, or at least a pixel count equal to width times height. Decoded pixels come out as
 * 0xAARRGGBB, top row first.
 */
#include "IconFile.h"
#include "Resources.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Resources::DecodeDib;
using Resources::DecodeIconImage;
using Resources::Pixels;

// Writes v little-endian, low byte first, so 0x1234 becomes 0x34 then 0x12; b must already be long
// enough, because operator[] does not grow the string.
void put16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
// Low half goes at `at` and high half at at + 2, so 40 is stored as 28 00 00 00.
void put32(std::string& b, std::size_t at, std::uint32_t v) {
    put16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// A small DIB built field by field: `rows` are the stored rows (bottom row first unless the height is
// negative), each padded here to 4 bytes; `mask` rows likewise, for icon images.
std::string makeDib(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
                    const std::vector<std::string>& rows, const std::vector<std::string>& mask = {},
                    std::uint32_t colorsUsed = 0) {
    // The 40-byte header: size at 0, width at 4, height at 8, planes at 12, bit count at 14 and
    // colours used at 32; compression at 16 and the other fields stay zero.
    std::string b(40, '\0');
    put32(b, 0, 40);
    put32(b, 4, static_cast<std::uint32_t>(width));
    // A negative height is stored as its two's complement, so -2 becomes 0xFFFFFFFE.
    put32(b, 8, static_cast<std::uint32_t>(height));
    put16(b, 12, 1);
    put16(b, 14, static_cast<std::uint16_t>(bits));
    put32(b, 32, colorsUsed);
    for (std::uint32_t c : palette) {
        std::string e(4, '\0');
        // Each palette entry takes 4 bytes in blue, green, red order; masking to 24 bits keeps the
        // fourth byte zero, so kRed is stored as 00 00 FF 00.
        put32(e, 0, c & 0xFFFFFF);
        b += e;
    }
    // Colour rows come first and mask rows after them, each padded up to a multiple of 4: a 9-byte
    // row becomes 12 and a 1-byte mask row becomes 4.
    for (const auto* list : {&rows, &mask}) {
        for (std::string r : *list) {
            r.resize((r.size() + 3) / 4 * 4, '\0');
            b += r;
        }
    }
    return b;
}

// Colours are 0xRRGGBB; the decoder's output adds alpha 0xFF in the top byte.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// The first stored row (indices 1 and 2, green and blue) is the bottom row, so the output starts
// with the second stored row (indices 0 and 3, red and white).
TEST(DecodeDib, BottomUpRowsComeOutTopRowFirst) {
    // Stored bottom row first: bottom = green, blue; top = red, white.
    std::string dib =
        makeDib(2, 2, 8, {kRed, kGreen, kBlue, kWhite}, {{"\x01\x02"}, {std::string("\x00\x03", 2)}}, {}, 4);
    Pixels p = DecodeDib(dib);
    ASSERT_EQ(p.width, 2);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.argb, (std::vector<std::uint32_t>{0xFFFF0000, 0xFFFFFFFF, 0xFF00FF00, 0xFF0000FF}));
}

// The same rows with height -2 come out in stored order, and the reported height is still
// positive.
TEST(DecodeDib, NegativeHeightIsTopDown) {
    std::string dib =
        makeDib(2, -2, 8, {kRed, kGreen, kBlue, kWhite}, {{"\x01\x02"}, {std::string("\x00\x03", 2)}}, {}, 4);
    Pixels p = DecodeDib(dib);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.argb, (std::vector<std::uint32_t>{0xFF00FF00, 0xFF0000FF, 0xFFFF0000, 0xFFFFFFFF}));
}

TEST(DecodeDib, OtherDepths) {
    // 1 bit: 10 pixels in one row, most significant bit first.
    Pixels one = DecodeDib(makeDib(10, 1, 1, {kRed, kBlue}, {{"\xA0\x40"}}));
    ASSERT_EQ(one.argb.size(), 10u);
    EXPECT_EQ(one.argb[0], 0xFF0000FFu);
    EXPECT_EQ(one.argb[1], 0xFFFF0000u);
    EXPECT_EQ(one.argb[2], 0xFF0000FFu);
    EXPECT_EQ(one.argb[9], 0xFF0000FFu);
    // 4 bits: high nibble first.
    Pixels four = DecodeDib(makeDib(3, 1, 4, {kRed, kGreen, kBlue}, {{"\x21\x00"}}, {}, 3));
    EXPECT_EQ(four.argb, (std::vector<std::uint32_t>{0xFF0000FF, 0xFF00FF00, 0xFFFF0000}));
    // 24 bits: blue, green, red; a row of 3 pixels is 9 bytes padded to 12.
    Pixels rgb = DecodeDib(makeDib(3, 1, 24, {}, {{"\x01\x02\x03\x04\x05\x06\x07\x08\x09"}}));
    EXPECT_EQ(rgb.argb, (std::vector<std::uint32_t>{0xFF030201, 0xFF060504, 0xFF090807}));
    // 32 bits: the fourth byte of a plain bitmap means nothing.
    Pixels rgbx = DecodeDib(makeDib(1, 1, 32, {}, {{"\x01\x02\x03\x7F"}}));
    EXPECT_EQ(rgbx.argb, (std::vector<std::uint32_t>{0xFF030201}));
}

// Height 4 means a 2 x 2 image plus its mask. The top row is red, then a masked pixel; the bottom
// row is a masked green, then blue. Output, top row first: red, 0, 0, blue.
TEST(DecodeIconImage, MaskBitOneIsTransparent) {
    // 2 x 2, height doubled; mask rows bottom-up: bottom row "10", top row "01".
    std::string im = makeDib(2, 4, 8, {kRed, kGreen, kBlue, kWhite},
                             {{"\x01\x02"}, {std::string("\x00\x03", 2)}}, {{"\x80"}, {"\x40"}}, 4);
    Pixels p = DecodeIconImage(im);
    ASSERT_EQ(p.width, 2);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.argb, (std::vector<std::uint32_t>{0xFFFF0000, 0x00000000, 0x00000000, 0xFF0000FF}));
}

// The mask bit is set, yet the pixel keeps the stored alpha 0x80. When every stored alpha is zero
// and the mask is clear, the pixel is opaque instead.
TEST(DecodeIconImage, ThirtyTwoBitAlphaTakesThePlaceOfTheMask) {
    std::string im = makeDib(1, 2, 32, {}, {{"\x01\x02\x03\x80"}}, {{"\x80"}});
    EXPECT_EQ(DecodeIconImage(im).argb, (std::vector<std::uint32_t>{0x80030201}));
    std::string noAlpha = makeDib(1, 2, 32, {}, {std::string("\x01\x02\x03\x00", 4)}, {std::string(4, '\0')});
    EXPECT_EQ(DecodeIconImage(noAlpha).argb, (std::vector<std::uint32_t>{0xFF030201}));
}

// --- the program's pictures ---

TEST(DecodeDib, Banner) {
    // The banner resource is 413 x 72; its top-left pixel is taken as the background colour that
    // the corners must share.
    Pixels p = DecodeDib(Resources::Bitmap(IDB_BANNER));
    ASSERT_EQ(p.width, 413);
    ASSERT_EQ(p.height, 72);
    ASSERT_EQ(p.argb.size(), 413u * 72u);
    const std::uint32_t ground = p.argb[0];
    // Grey-blue: blue strongest, the three channels close together, neither dark nor light.
    int r = (ground >> 16) & 0xFF, g = (ground >> 8) & 0xFF, b = ground & 0xFF;
    EXPECT_GT(b, r);
    EXPECT_GT(b, g);
    EXPECT_LT(b - r, 80);
    EXPECT_GT(r + g + b, 3 * 60);
    EXPECT_LT(r + g + b, 3 * 190);
    // The four corners: 0 is top-left, 412 is top-right, 71 * 413 is bottom-left and 71 * 413 +
    // 412 is bottom-right.
    for (std::size_t corner :
         {std::size_t{0}, std::size_t{412}, std::size_t{71 * 413}, std::size_t{71 * 413 + 412}}) {
        EXPECT_EQ(p.argb[corner], ground) << corner;
    }
    // Light letters in the middle band, none near the edges.
    int light = 0;
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 413; ++x) {
            std::uint32_t c = p.argb[static_cast<std::size_t>(y * 413 + x)];
            EXPECT_EQ(c >> 24, 0xFFu);
            // A pixel is light when all three channels exceed 0xE0.
            bool isLight = ((c >> 16) & 0xFF) > 0xE0 && ((c >> 8) & 0xFF) > 0xE0 && (c & 0xFF) > 0xE0;
            if (isLight) {
                ++light;
                // Light pixels must lie in x 41..372 and y 6..66.
                EXPECT_TRUE(x > 40 && x < 373 && y > 5 && y < 67) << x << "," << y;
            }
        }
    }
    EXPECT_GT(light, 1000);
}

// One icon group per case; transparentCorner says whether the top-left pixel is masked.
struct IconPictureCase {
    const char* name;
    int group;
    bool transparentCorner;
};
// Lets the test framework print the case by its name.
void PrintTo(const IconPictureCase& row, std::ostream* out) {
    *out << row.name;
}

class IconPicture : public ::testing::TestWithParam<IconPictureCase> {};

TEST_P(IconPicture, DecodesEveryImageWithItsMask) {
    const IconPictureCase& c = GetParam();
    std::vector<std::string_view> images = Resources::IconImages(c.group);
    ASSERT_FALSE(images.empty());
    for (std::string_view im : images) {
        Pixels p = DecodeIconImage(im);
        // The size is taken from the low byte of the header's width field at offset 4, which holds
        // the whole width for sizes up to 255.
        int size = static_cast<int>(static_cast<unsigned char>(im[4]));
        SCOPED_TRACE(size);
        ASSERT_EQ(p.width, size);
        ASSERT_EQ(p.height, size);
        int white = 0;
        int clear = 0;
        for (std::uint32_t px : p.argb) {
            white += px == 0xFFFFFFFF;
            clear += px == 0;
            // Each pixel is either fully opaque or exactly 0, with no partial alpha.
            EXPECT_TRUE(px >> 24 == 0xFF || px == 0) << std::hex << px;
        }
        // More than an eighth of the pixels are white, for example over 32 of 256 at 16 x 16.
        EXPECT_GT(white, size * size / 8);
        if (c.transparentCorner) {
            EXPECT_EQ(p.argb[0], 0u); // masked pixel
            EXPECT_GT(clear, 0);
        } else {
            EXPECT_EQ(clear, 0);
            // The blue frame: every edge pixel is blue.
            for (int i = 0; i < size; ++i) {
                // Checks the top row (index i) and the bottom row ((size - 1) * size + i): the
                // blue channel is above 0x90 and red is below 0x60.
                for (std::uint32_t px : {p.argb[static_cast<std::size_t>(i)],
                                         p.argb[static_cast<std::size_t>((size - 1) * size + i)]}) {
                    EXPECT_GT(px & 0xFF, 0x90u);
                    EXPECT_LT((px >> 16) & 0xFF, 0x60u);
                }
            }
        }
        // Decoding without the mask (as a plain DIB of the doubled height) shows the same colours where
        // the mask is clear, so the mask is what made the transparent pixels.
        std::string asPlain(im);
        // The doubled height is overwritten with size, so DecodeDib takes only the colour rows as
        // its image, and the pixel counts of the two decodes match.
        put32(asPlain, 8, static_cast<std::uint32_t>(size));
        Pixels plain = DecodeDib(asPlain);
        ASSERT_EQ(plain.argb.size(), p.argb.size());
        for (std::size_t i = 0; i < p.argb.size(); ++i) {
            if (p.argb[i] != 0) {
                ASSERT_EQ(p.argb[i], plain.argb[i]) << i;
            } else {
                // Where the mask made a pixel 0, the stored colour is black, which the plain
                // decode reports as opaque 0xFF000000.
                ASSERT_EQ(plain.argb[i], 0xFF000000u) << "a transparent pixel's colour is black, " << i;
            }
        }
    }
}

// Test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(Groups, IconPicture,
                         ::testing::Values(IconPictureCase{"mainframe", IDR_MAINFRAME, false},
                                           IconPictureCase{"diary", IDI_DIARY, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- malformed input ---

struct Malformed {
    const char* name;
    void (*spoil)(std::string&);
};
void PrintTo(const Malformed& row, std::ostream* out) {
    *out << row.name;
}

// Returns a copy of the first image of the diary icon group; at() throws if the group is empty.
std::string validImage() {
    return std::string(Resources::IconImages(IDI_DIARY).at(0));
} // 16 x 16

// Each entry spoils one thing. It either cuts the bytes (empty, 39 bytes, 1040 bytes, one byte
// short) or writes one header field out of range. 0x80000000 is the most negative 32-bit height
// and has no positive counterpart. Bit counts 0, 7 and 16 are rejected, and so are compression 1
// and more than 256 colours used. A colour count of 1 makes larger palette indices invalid.
const Malformed kMalformed[] = {
    {"empty", [](std::string& b) { b.clear(); }},
    {"header_truncated", [](std::string& b) { b.resize(39); }},
    {"palette_truncated", [](std::string& b) { b.resize(40 + 1000); }},
    {"last_byte_missing", [](std::string& b) { b.pop_back(); }},
    {"header_size_39", [](std::string& b) { put32(b, 0, 39); }},
    {"header_size_past_end", [](std::string& b) { put32(b, 0, 0xFFFFFFF0); }},
    {"width_zero", [](std::string& b) { put32(b, 4, 0); }},
    {"width_negative", [](std::string& b) { put32(b, 4, 0xFFFFFFF0); }},
    {"width_huge", [](std::string& b) { put32(b, 4, 0x7FFFFFFF); }},
    {"height_zero", [](std::string& b) { put32(b, 8, 0); }},
    {"height_huge", [](std::string& b) { put32(b, 8, 0x7FFFFFFE); }},
    {"height_most_negative", [](std::string& b) { put32(b, 8, 0x80000000); }},
    {"planes_2", [](std::string& b) { put16(b, 12, 2); }},
    {"bits_0", [](std::string& b) { put16(b, 14, 0); }},
    {"bits_16", [](std::string& b) { put16(b, 14, 16); }},
    {"bits_7", [](std::string& b) { put16(b, 14, 7); }},
    {"width_beyond_the_bytes", [](std::string& b) { put32(b, 4, 1000); }},
    {"compressed", [](std::string& b) { put32(b, 16, 1); }},
    {"colours_used_257", [](std::string& b) { put32(b, 32, 257); }},
    {"index_past_palette", [](std::string& b) { put32(b, 32, 1); }},
};

class MalformedInput : public ::testing::TestWithParam<Malformed> {};

// Both pictures are first shown to decode, so an empty result can only come from the spoiling.
TEST_P(MalformedInput, GivesEmptyPixels) {
    std::string icon = validImage();
    std::string banner(Resources::Bitmap(IDB_BANNER));
    // The unspoilt pictures decode.
    ASSERT_EQ(DecodeIconImage(icon).width, 16);
    ASSERT_EQ(DecodeDib(banner).width, 413);
    GetParam().spoil(icon);
    GetParam().spoil(banner);
    // Each spoiler is applied to both an icon image and the banner; both must give width 0, height
    // 0 and no pixels.
    for (const Pixels& p : {DecodeIconImage(icon), DecodeDib(banner)}) {
        EXPECT_EQ(p.width, 0);
        EXPECT_EQ(p.height, 0);
        EXPECT_TRUE(p.argb.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedInput, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// An icon image's height counts the colour and mask halves, so an odd height (31) or a negative
// one (-32) is rejected.
TEST(MalformedInput, IconImageWithOddOrNegativeHeight) {
    std::string odd = validImage();
    put32(odd, 8, 31);
    EXPECT_TRUE(DecodeIconImage(odd).argb.empty());
    std::string negative = validImage();
    put32(negative, 8, static_cast<std::uint32_t>(-32));
    EXPECT_TRUE(DecodeIconImage(negative).argb.empty());
}

TEST(MalformedInput, RandomDamageNeverReadsOutOfBounds) {
    // Run under the sanitizers, any read past the bytes fails the build's test run.
    std::mt19937 random(20111111);
    std::vector<std::string> seeds{std::string(Resources::Bitmap(IDB_BANNER))};
    for (int group : {IDR_MAINFRAME, IDI_DIARY}) {
        for (std::string_view im : Resources::IconImages(group)) {
            seeds.emplace_back(im);
        }
    }
    // 3000 rounds cycle through the banner and every icon image. Each round makes 1 to 4 random
    // byte edits to a fresh copy, then truncates the copy in about one round in four.
    for (int round = 0; round < 3000; ++round) {
        std::string b = seeds[static_cast<std::size_t>(round) % seeds.size()];
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // Mostly the header, where the sizes are.
            std::size_t at = random() % 3 ? random() % 40 : random() % b.size();
            b[at] = static_cast<char>(random());
        }
        if (random() % 4 == 0) {
            // The new length is strictly shorter than before and may be zero.
            b.resize(random() % b.size());
        }
        for (const Pixels& p : {DecodeDib(b), DecodeIconImage(b)}) {
            // The only check here is that the pixel count matches the reported size. Reads past
            // the end are left to the sanitizers.
            ASSERT_EQ(p.argb.size(), static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
        }
    }
}

// --- icon files ---

TEST(IconFileDirectory, RejectsDamagedDirectories) {
    struct Case {
        const char* name;
        std::size_t at;
        std::uint16_t value;
    };
    const std::string file = [] {
        std::vector<std::string_view> ims = Resources::IconImages(IDI_DIARY);
        // Rebuild a file from the images: the directory is the part under test.
        std::string f(6 + 16 * ims.size(), '\0');
        put16(f, 2, 1);
        put16(f, 4, static_cast<std::uint16_t>(ims.size()));
        std::uint32_t offset = static_cast<std::uint32_t>(f.size());
        for (std::size_t i = 0; i < ims.size(); ++i) {
            put32(f, 6 + 16 * i + 8, static_cast<std::uint32_t>(ims[i].size()));
            put32(f, 6 + 16 * i + 12, offset);
            offset += static_cast<std::uint32_t>(ims[i].size());
        }
        for (std::string_view im : ims) {
            f += im;
        }
        return f;
    }();
    // The rebuilt file has two images, and both are found before any damage is done.
    ASSERT_EQ(IconFile::Images(file).size(), 2u);
    // Type 2 marks a cursor. A count of 3000 needs 6 + 48000 bytes of entries. Writing 0xFFFF into
    // the low half of the first entry's size gives a size of at least 65535. Writing 0xFFFF into
    // the high half of its offset gives an offset of at least 0xFFFF0000.
    const Case cases[] = {
        {"reserved_not_zero", 0, 1},
        {"cursor_type", 2, 2},
        {"no_images", 4, 0},
        {"more_entries_than_bytes", 4, 3000},
        {"size_past_end", 6 + 8, 0xFFFF},
        {"offset_past_end", 6 + 12 + 2, 0xFFFF},
    };
    for (const Case& c : cases) {
        std::string f = file;
        put16(f, c.at, c.value);
        EXPECT_TRUE(IconFile::Images(f).empty()) << c.name;
    }
    // Five bytes is shorter than the 6-byte header; dropping the last byte cuts the last image
    // short.
    EXPECT_TRUE(IconFile::Images(file.substr(0, 5)).empty());
    EXPECT_TRUE(IconFile::Images(file.substr(0, file.size() - 1)).empty());
}

} // namespace
