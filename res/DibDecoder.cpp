#include "LittleEndian.h"
#include "Resources.h"

#include <cstdint>
#include <optional>

// Every size below is computed in 64 bits and checked against the bytes at hand before anything is
// read or allocated, so a malformed header yields empty Pixels and never a read past the end.

namespace {

using LittleEndian::I32;
using LittleEndian::U16;
using LittleEndian::U32;

constexpr std::uint32_t kInfoHeaderSize = 40;
// Far beyond any picture of the program, small enough that width × height cannot overflow.
constexpr std::int64_t kMaxSide = 16384;

struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0; // of the colour picture, rows
    bool topDown = false;
    int bitCount = 0;
    std::uint64_t paletteOffset = 0;
    std::uint64_t paletteEntries = 0;
    std::uint64_t pixelOffset = 0;
    std::uint64_t stride = 0;
};

std::uint64_t strideOf(std::int64_t width, int bitCount) {
    return ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32) * 4;
}

// The header, palette and colour rows of a DIB; `storedHeight` is what the header says, which for an
// icon image counts the mask rows as well.
std::optional<Layout> readLayout(std::string_view dib, bool icon) {
    if (dib.size() < kInfoHeaderSize) {
        return std::nullopt;
    }
    std::uint32_t headerSize = U32(dib, 0);
    std::int64_t width = I32(dib, 4);
    std::int64_t storedHeight = I32(dib, 8);
    std::uint16_t planes = U16(dib, 12);
    int bitCount = U16(dib, 14);
    std::uint32_t compression = U32(dib, 16);
    std::uint32_t colorsUsed = U32(dib, 32);
    if (headerSize < kInfoHeaderSize || headerSize > dib.size() || planes != 1 || compression != 0) {
        return std::nullopt;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
        return std::nullopt;
    }
    Layout l;
    l.bitCount = bitCount;
    l.width = width;
    if (icon) {
        // An icon image stores its colour rows and its mask rows, bottom-up, under one doubled height.
        if (storedHeight <= 0 || storedHeight % 2 != 0) {
            return std::nullopt;
        }
        l.height = storedHeight / 2;
    } else {
        l.topDown = storedHeight < 0;
        l.height = storedHeight < 0 ? -storedHeight : storedHeight;
    }
    if (l.width <= 0 || l.width > kMaxSide || l.height <= 0 || l.height > kMaxSide) {
        return std::nullopt;
    }
    std::uint64_t maxEntries = bitCount <= 8 ? (1u << bitCount) : 256;
    l.paletteEntries = colorsUsed != 0 ? colorsUsed : (bitCount <= 8 ? maxEntries : 0);
    if (l.paletteEntries > maxEntries) {
        return std::nullopt;
    }
    l.paletteOffset = headerSize;
    l.pixelOffset = l.paletteOffset + 4 * l.paletteEntries;
    l.stride = strideOf(l.width, bitCount);
    if (l.pixelOffset + l.stride * static_cast<std::uint64_t>(l.height) > dib.size()) {
        return std::nullopt;
    }
    return l;
}

// Colour rows to 0xFFRRGGBB, top row first; nullopt when a pixel names a palette entry that is absent.
std::optional<Resources::Pixels> decodeColours(std::string_view dib, const Layout& l) {
    Resources::Pixels px;
    px.width = static_cast<int>(l.width);
    px.height = static_cast<int>(l.height);
    px.argb.resize(static_cast<std::size_t>(l.width * l.height));
    for (std::int64_t y = 0; y < l.height; ++y) {
        std::int64_t storedRow = l.topDown ? y : l.height - 1 - y;
        std::uint64_t row = l.pixelOffset + static_cast<std::uint64_t>(storedRow) * l.stride;
        for (std::int64_t x = 0; x < l.width; ++x) {
            std::uint32_t colour = 0;
            if (l.bitCount <= 8) {
                std::uint64_t bit = static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(l.bitCount);
                auto byte = static_cast<unsigned char>(dib[row + bit / 8]);
                unsigned shift = 8 - static_cast<unsigned>(l.bitCount) - static_cast<unsigned>(bit % 8);
                std::uint32_t index = (byte >> shift) & ((1u << l.bitCount) - 1);
                if (index >= l.paletteEntries) {
                    return std::nullopt;
                }
                colour = U32(dib, l.paletteOffset + 4 * index) & 0xFFFFFF;
            } else {
                std::uint64_t at =
                    row + static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(l.bitCount / 8);
                colour = static_cast<std::uint32_t>(static_cast<unsigned char>(dib[at])) |
                         static_cast<std::uint32_t>(static_cast<unsigned char>(dib[at + 1])) << 8 |
                         static_cast<std::uint32_t>(static_cast<unsigned char>(dib[at + 2])) << 16;
            }
            px.argb[static_cast<std::size_t>(y * l.width + x)] = 0xFF000000u | colour;
        }
    }
    return px;
}

// A 32-bit icon image may carry its own transparency in the fourth byte of each pixel, which then
// takes the place of the mask; an image whose fourth bytes are all zero relies on the mask.
bool applyAlpha(std::string_view image, const Layout& l, Resources::Pixels& px) {
    bool any = false;
    for (std::int64_t y = 0; y < l.height; ++y) {
        std::uint64_t row = l.pixelOffset + static_cast<std::uint64_t>(l.height - 1 - y) * l.stride;
        for (std::int64_t x = 0; x < l.width; ++x) {
            auto alpha = static_cast<unsigned char>(image[row + static_cast<std::uint64_t>(x) * 4 + 3]);
            auto& p = px.argb[static_cast<std::size_t>(y * l.width + x)];
            p = (p & 0xFFFFFF) | static_cast<std::uint32_t>(alpha) << 24;
            any = any || alpha != 0;
        }
    }
    if (!any) {
        for (auto& p : px.argb) {
            p |= 0xFF000000u;
        }
    }
    return any;
}

} // namespace

Resources::Pixels Resources::DecodeDib(std::string_view dib) {
    std::optional<Layout> l = readLayout(dib, false);
    if (!l) {
        return {};
    }
    std::optional<Pixels> px = decodeColours(dib, *l);
    return px ? std::move(*px) : Pixels{};
}

Resources::Pixels Resources::DecodeIconImage(std::string_view image) {
    std::optional<Layout> l = readLayout(image, true);
    if (!l) {
        return {};
    }
    std::uint64_t maskOffset = l->pixelOffset + l->stride * static_cast<std::uint64_t>(l->height);
    std::uint64_t maskStride = strideOf(l->width, 1);
    if (maskOffset + maskStride * static_cast<std::uint64_t>(l->height) > image.size()) {
        return {};
    }
    std::optional<Pixels> px = decodeColours(image, *l);
    if (!px) {
        return {};
    }
    if (l->bitCount == 32 && applyAlpha(image, *l, *px)) {
        return std::move(*px);
    }
    for (std::int64_t y = 0; y < l->height; ++y) {
        std::uint64_t row = maskOffset + static_cast<std::uint64_t>(l->height - 1 - y) * maskStride;
        for (std::int64_t x = 0; x < l->width; ++x) {
            auto byte = static_cast<unsigned char>(image[row + static_cast<std::uint64_t>(x) / 8]);
            if (byte & (0x80u >> (x % 8))) {
                px->argb[static_cast<std::size_t>(y * l->width + x)] = 0;
            }
        }
    }
    return std::move(*px);
}
