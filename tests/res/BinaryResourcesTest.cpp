/*
 * Checks the embedded resources byte by byte: the manifest's length, line ends, XML declaration
 * and elements; the banner bitmap's header, palette and size; and each icon group's images. Small
 * little-endian readers pull header fields out of the returned views, and a regex-based lister
 * reads the manifest's opening tags with their attributes. Lookups by any number not listed in a
 * group's cases must come back empty.
 */
#include "Resources.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// Builds the value from the highest byte down, so bytes 28 00 00 00 give 40. The cast to unsigned
// char keeps bytes of 0x80 and above from sign-extending. The caller must leave four bytes at the
// offset.
std::uint32_t u32(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    }
    return v;
}
// The same little-endian read for two bytes.
std::uint16_t u16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

// --- manifest ---

// The elements of a small XML document in order, each with its attributes; enough for a document
// without comments, CDATA or entities, which the manifest is.
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
};

// A tag name must start with a letter, so "<?xml" and closing tags like "</assembly>" never match:
// only opening and self-closing tags are listed. Each tag's attribute text is captured whole, then
// split again. If a name repeats, its last value wins in the map.
std::vector<Element> elementsOf(const std::string& xml) {
    std::vector<Element> out;
    static const std::regex tag(R"re(<([A-Za-z][\w.-]*)((?:\s+[\w:.-]+\s*=\s*"[^"]*")*)\s*/?>)re");
    static const std::regex attribute(R"re(([\w:.-]+)\s*=\s*"([^"]*)")re");
    for (std::sregex_iterator it(xml.begin(), xml.end(), tag), end; it != end; ++it) {
        Element e{(*it)[1].str(), {}};
        std::string attrs = (*it)[2].str();
        // The outer loop's default-constructed end iterator also ends this attribute loop.
        for (std::sregex_iterator a(attrs.begin(), attrs.end(), attribute); a != end; ++a) {
            e.attributes[(*a)[1].str()] = (*a)[2].str();
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Exactly 520 bytes, all below 0x80, and every CR paired with an LF right after it and every LF
// with a CR right before it.
TEST(Manifest, Is520BytesOfAsciiWithCrLfLineEnds) {
    std::string_view m = Resources::Manifest();
    EXPECT_EQ(m.size(), 520u);
    for (std::size_t i = 0; i < m.size(); ++i) {
        auto c = static_cast<unsigned char>(m[i]);
        ASSERT_LT(c, 0x80u) << "at " << i;
        if (c == '\n') {
            ASSERT_TRUE(i > 0 && m[i - 1] == '\r') << "lone LF at " << i;
        }
        if (c == '\r') {
            ASSERT_TRUE(i + 1 < m.size() && m[i + 1] == '\n') << "lone CR at " << i;
        }
    }
    EXPECT_TRUE(m.ends_with("\r\n"));
}

TEST(Manifest, DeclaresUtf8StandaloneXml) {
    std::string_view m = Resources::Manifest();
    EXPECT_TRUE(m.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"));
}

TEST(Manifest, AsksForCommonControlsSixAndNothingElse) {
    std::vector<Element> e = elementsOf(std::string(Resources::Manifest()));
    // Five opening tags in order; closing tags are not counted.
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].name, "assembly");
    EXPECT_EQ(e[0].attributes,
              (std::map<std::string, std::string>{{"xmlns", "urn:schemas-microsoft-com:asm.v1"},
                                                  {"manifestVersion", "1.0"}}));
    EXPECT_EQ(e[1].name, "description");
    EXPECT_TRUE(e[1].attributes.empty());
    EXPECT_NE(Resources::Manifest().find("<description></description>"), std::string_view::npos);
    EXPECT_EQ(e[2].name, "dependency");
    EXPECT_EQ(e[3].name, "dependentAssembly");
    EXPECT_EQ(e[4].name, "assemblyIdentity");
    EXPECT_EQ(e[4].attributes, (std::map<std::string, std::string>{
                                   {"type", "win32"},
                                   {"name", "Microsoft.Windows.Common-Controls"},
                                   {"version", "6.0.0.0"},
                                   {"processorArchitecture", "X86"},
                                   {"publicKeyToken", "6595b64144ccf1df"},
                                   {"language", "*"},
                               }));
    // The document ends with an empty line after the closing tag.
    EXPECT_TRUE(Resources::Manifest().ends_with("</assembly>\r\n\r\n"));
}

// --- bitmap ---

TEST(BannerBitmap, HeaderAsDeclared) {
    // A DIB with no file header: a 40-byte info header, 256 palette entries of four bytes, then
    // pixels. Rows of 413 bytes are padded to 416, the next multiple of four, so 72 rows take
    // 29952 bytes and the total is 40 + 1024 + 29952 = 31016.
    std::string_view dib = Resources::Bitmap(IDB_BANNER);
    ASSERT_EQ(dib.size(), 31016u);
    struct Field {
        const char* name;
        std::size_t offset;
        int bytes;
        std::uint32_t value;
    };
    const Field fields[] = {
        {"header size", 0, 4, 40},
        {"width", 4, 4, 413},
        {"height, bottom-up", 8, 4, 72},
        {"planes", 12, 2, 1},
        {"bits per pixel", 14, 2, 8},
        {"compression", 16, 4, 0},
        {"image size", 20, 4, 29952},
        {"x resolution", 24, 4, 0},
        {"y resolution", 28, 4, 0},
        {"colours used: all", 32, 4, 0},
        {"colours important: all", 36, 4, 0},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(f.bytes == 4 ? u32(dib, f.offset) : u16(dib, f.offset), f.value) << f.name;
    }
    EXPECT_EQ(40u + 256u * 4u + 72u * 416u, dib.size());
    for (std::size_t i = 0; i < 256; ++i) {
        // The fourth byte of each blue, green, red entry is reserved and must be zero.
        ASSERT_EQ(dib[40 + 4 * i + 3], '\0') << "reserved byte of palette entry " << i;
    }
}

TEST(BannerBitmap, OnlyNumber149IsABitmap) {
    // 0, the other resource numbers and 150 all give an empty view.
    for (int id : {0, IDR_MAINFRAME, IDI_DIARY, IDD_DIARY, 150}) {
        EXPECT_TRUE(Resources::Bitmap(id).empty()) << id;
    }
}

// --- icons ---

struct IconGroupCase {
    const char* name;
    int group;
    std::vector<int> sizes;
    std::vector<std::size_t> bytes;
};
// Makes gtest name a failing row by its name instead of dumping its fields.
void PrintTo(const IconGroupCase& row, std::ostream* out) {
    *out << row.name;
}

class IconGroup : public ::testing::TestWithParam<IconGroupCase> {};

TEST_P(IconGroup, ImagesInDirectoryOrderWithTheirSizesAndHeaders) {
    const IconGroupCase& c = GetParam();
    std::vector<std::string_view> images = Resources::IconImages(c.group);
    ASSERT_EQ(images.size(), c.sizes.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        std::string_view im = images[i];
        auto s = static_cast<std::uint32_t>(c.sizes[i]);
        ASSERT_EQ(im.size(), c.bytes[i]);
        EXPECT_EQ(u32(im, 0), 40u);
        EXPECT_EQ(u32(im, 4), s);
        // The header height counts the colour rows and the mask rows, so it is twice the width.
        EXPECT_EQ(u32(im, 8), 2 * s); // colour rows and mask rows
        EXPECT_EQ(u16(im, 12), 1);
        EXPECT_EQ(u16(im, 14), 8);
        EXPECT_EQ(u32(im, 16), 0u);
        // Rows are padded to 32 bits. At 48 pixels that is 48 bytes × 48 rows of colour = 2304,
        // plus 8 bytes × 48 rows of mask = 384, giving 40 + 1024 + 2304 + 384 = 3752, the first
        // case's size.
        std::size_t xorBytes = ((s * 8 + 31) / 32) * 4 * s;
        std::size_t andBytes = ((s + 31) / 32) * 4 * s;
        EXPECT_EQ(u32(im, 20), xorBytes + andBytes);
        EXPECT_EQ(im.size(), 40 + 1024 + xorBytes + andBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, IconGroup,
    ::testing::Values(IconGroupCase{"mainframe", IDR_MAINFRAME, {48, 32, 16}, {3752, 2216, 1384}},
                      IconGroupCase{"diary", IDI_DIARY, {16, 32}, {1384, 2216}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IconGroups, OtherNumbersHoldNoIcon) {
    for (int id : {0, 1, 129, IDB_BANNER, IDD_DIARY}) {
        EXPECT_TRUE(Resources::IconImages(id).empty()) << id;
    }
}

} // namespace
