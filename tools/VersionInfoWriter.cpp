/*
 * Writes a nested version-information block into one ByteWriter. Every block is opened by
 * beginBlock, which returns its start offset, and closed by endBlock, which patches the real
 * length there, so blocks must close innermost first. WriteVersionInfo emits the root with its
 * fixed file info, then the string table and the translation entry, and optionally pads the
 * result.
 */
#include "VersionInfoWriter.h"

#include "ByteWriter.h"

#include <stdexcept>

namespace {

// Starts a block: wLength (patched by endBlock), wValueLength, wType, the key, padding to 32 bits.
std::size_t beginBlock(ByteWriter& w, std::u16string_view key, std::uint16_t valueLength, bool text) {
    // Aligning before taking start keeps the previous sibling's padding out of this block's
    // length.
    w.alignTo4();
    std::size_t start = w.size();
    w.u16(0);
    w.u16(valueLength);
    w.u16(text ? 1 : 0);
    for (char16_t c : key) {
        w.u16(c);
    }
    // Terminator of the key, before the padding that starts the value on a 32-bit boundary.
    w.u16(0);
    w.alignTo4();
    return start;
}

void endBlock(ByteWriter& w, std::size_t start) {
    // Measured up to the current end, so padding written later by the next beginBlock is not
    // counted.
    std::size_t length = w.size() - start;
    if (length > 0xFFFF) {
        throw std::length_error("version block too long");
    }
    w.patchU16(start, static_cast<std::uint16_t>(length));
}

// Four lowercase hex digits, most significant first: 0x0411 gives "0411" and 1200 gives "04b0".
std::u16string hex4(std::uint16_t v) {
    static constexpr char16_t digits[] = u"0123456789abcdef";
    std::u16string s;
    for (int shift = 12; shift >= 0; shift -= 4) {
        s += digits[(v >> shift) & 0xF];
    }
    return s;
}

} // namespace

std::string WriteVersionInfo(const VersionInfo& info, std::size_t totalSize) {
    ByteWriter w;
    // 52 is the size of the fixed file info below: thirteen 32-bit fields.
    std::size_t root = beginBlock(w, u"VS_VERSION_INFO", 52, false);
    // VS_FIXEDFILEINFO
    w.u32(0xFEEF04BD);
    w.u32(0x00010000);
    auto ms = static_cast<std::uint32_t>(info.version[0]) << 16 | info.version[1];
    auto ls = static_cast<std::uint32_t>(info.version[2]) << 16 | info.version[3];
    w.u32(ms); // file version
    w.u32(ls);
    w.u32(ms); // product version
    w.u32(ls);
    w.u32(0x3F); // flags mask
    w.u32(0);    // flags
    w.u32(4);    // VOS__WINDOWS32
    w.u32(1);    // VFT_APP
    w.u32(0);    // subtype
    w.u32(0);    // date, high
    w.u32(0);    // date, low

    std::size_t stringFileInfo = beginBlock(w, u"StringFileInfo", 0, true);
    std::size_t table = beginBlock(w, hex4(info.language) + hex4(info.codePage), 0, true);
    for (const auto& [key, value] : info.strings) {
        // wValueLength of a text counts UTF-16 units including the terminator.
        std::size_t entry = beginBlock(w, key, static_cast<std::uint16_t>(value.size() + 1), true);
        for (char16_t c : value) {
            w.u16(c);
        }
        w.u16(0);
        endBlock(w, entry);
    }
    endBlock(w, table);
    endBlock(w, stringFileInfo);

    std::size_t varFileInfo = beginBlock(w, u"VarFileInfo", 0, true);
    // For a binary value wValueLength counts bytes: language and code page, two bytes each.
    std::size_t translation = beginBlock(w, u"Translation", 4, false);
    w.u16(info.language);
    w.u16(info.codePage);
    endBlock(w, translation);
    endBlock(w, varFileInfo);
    endBlock(w, root);

    std::string bytes = w.bytes();
    // Padding throws rather than truncates when the block is already longer than totalSize.
    if (totalSize != 0) {
        if (totalSize < bytes.size()) {
            throw std::length_error("version block larger than its resource size");
        }
        bytes.resize(totalSize, '\0');
    }
    return bytes;
}
