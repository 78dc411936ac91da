/*
 * Turns indexed pictures into 8-bit DIB bytes and icon files. WriteDib8 and WriteIconImage8 both
 * emit the same header, palette and bottom-up colour rows through the shared helpers, and the icon
 * image then appends a 1-bit mask. WriteIconFile puts finished images, in the order given, behind
 * a directory whose offsets it computes. Each writer builds its bytes in its own ByteWriter and
 * returns them.
 */
#include "DibWriter.h"

#include "ByteWriter.h"

#include <cstdint>
#include <stdexcept>

namespace {

// Row length in bytes, rounded up to a multiple of 4: width 413 at 8 bits gives (3304 + 31) / 32 *
// 4 = 416 bytes, and 16 pixels at 1 bit give 4.
std::size_t stride(int width, int bitsPerPixel) {
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32) * 4;
}

// storedHeight is the height written into the header, so icon images can pass twice their size to
// cover the colour rows and the mask rows together.
void writeHeader(ByteWriter& w, int width, int storedHeight, std::uint32_t imageSize) {
    w.u32(40);
    w.i32(width);
    w.i32(storedHeight);
    w.u16(1); // planes
    w.u16(8); // bits per pixel
    w.u32(0); // no compression
    w.u32(imageSize);
    w.i32(0); // resolution, unknown
    w.i32(0);
    // 0 colours used and 0 important: every one of the 2^8 palette entries is used and important.
    w.u32(0);
    w.u32(0);
}

void writePalette(ByteWriter& w, const IndexedPicture& picture) {
    if (picture.palette.size() != 256) {
        throw std::invalid_argument("palette must have 256 entries");
    }
    // Palette entries are 0x00RRGGBB, so the low byte is blue and each entry goes out as blue,
    // green, red, 0.
    for (std::uint32_t c : picture.palette) {
        w.u8(static_cast<std::uint8_t>(c & 0xFF));
        w.u8(static_cast<std::uint8_t>((c >> 8) & 0xFF));
        w.u8(static_cast<std::uint8_t>((c >> 16) & 0xFF));
        w.u8(0);
    }
}

void writeColourRows(ByteWriter& w, int width, int height, const IndexedPicture& picture) {
    if (picture.indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("pixel count does not match the size");
    }
    // Example: width 413 leaves 3 zero bytes after each row.
    std::size_t pad = stride(width, 8) - static_cast<std::size_t>(width);
    // Output starts with the bottom row because the header height is positive, while indices are
    // stored top row first.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            w.u8(picture.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(x)]);
        }
        w.zeros(pad);
    }
}

} // namespace

std::string WriteDib8(int width, int height, const IndexedPicture& picture) {
    ByteWriter w;
    writeHeader(w, width, height,
                static_cast<std::uint32_t>(stride(width, 8) * static_cast<std::size_t>(height)));
    writePalette(w, picture);
    writeColourRows(w, width, height, picture);
    return w.bytes();
}

std::string WriteIconImage8(int size, const IndexedPicture& picture, const std::vector<bool>& transparent) {
    auto n = static_cast<std::size_t>(size);
    if (transparent.size() != n * n) {
        throw std::invalid_argument("mask size does not match");
    }
    ByteWriter w;
    // The image size counts both the colour rows and the mask rows, each with its own stride.
    writeHeader(w, size, 2 * size, static_cast<std::uint32_t>((stride(size, 8) + stride(size, 1)) * n));
    writePalette(w, picture);
    writeColourRows(w, size, size, picture);
    std::size_t maskStride = stride(size, 1);
    for (int y = size - 1; y >= 0; --y) {
        std::string row(maskStride, '\0');
        for (std::size_t x = 0; x < n; ++x) {
            if (transparent[static_cast<std::size_t>(y) * n + x]) {
                // The leftmost pixel of each byte is its top bit: x = 9 sets bit 0x40 of byte 1.
                // Unset bits and row padding stay 0, meaning opaque.
                row[x / 8] = static_cast<char>(static_cast<unsigned char>(row[x / 8]) | (0x80u >> (x % 8)));
            }
        }
        w.raw(row);
    }
    return w.bytes();
}

std::string WriteIconFile(const std::vector<IconFileEntry>& entries) {
    ByteWriter w;
    w.u16(0); // reserved
    w.u16(1); // icon
    w.u16(static_cast<std::uint16_t>(entries.size()));
    // The directory is a 6-byte header plus 16 bytes per entry, so with three entries the first
    // image starts at 54 and each later one at the previous offset plus its length.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const auto& e : entries) {
        if (e.size < 1 || e.size > 256) {
            throw std::invalid_argument("icon size out of range");
        }
        w.u8(static_cast<std::uint8_t>(e.size & 0xFF)); // 256 is stored as 0
        w.u8(static_cast<std::uint8_t>(e.size & 0xFF));
        w.u8(0); // 256 colours are stored as 0
        w.u8(0);
        w.u16(1); // planes
        w.u16(8); // bits per pixel
        w.u32(static_cast<std::uint32_t>(e.image.size()));
        w.u32(offset);
        offset += static_cast<std::uint32_t>(e.image.size());
    }
    for (const auto& e : entries) {
        w.raw(e.image);
    }
    return w.bytes();
}
