/*
 * Splits an icon file into its images: it checks the 6-byte header (0, then 1, then a nonzero
 * count), then reads the size and offset from each 16-byte directory entry.
 */
#include "IconFile.h"

#include "LittleEndian.h"

#include <cstdint>

std::vector<std::string_view> IconFile::Images(std::string_view file) {
    using LittleEndian::U16;
    using LittleEndian::U32;
    constexpr std::size_t kHeader = 6;
    constexpr std::size_t kEntry = 16;
    if (file.size() < kHeader || U16(file, 0) != 0 || U16(file, 2) != 1) {
        return {};
    }
    std::size_t count = U16(file, 4);
    if (count == 0 || file.size() < kHeader + count * kEntry) {
        return {};
    }
    std::vector<std::string_view> images;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t entry = kHeader + i * kEntry;
        std::uint64_t size = U32(file, entry + 8);
        std::uint64_t offset = U32(file, entry + 12);
        // The sums are 64-bit, so offset + size cannot wrap; one bad entry empties the whole
        // result.
        if (size == 0 || offset + size > file.size()) {
            return {};
        }
        images.push_back(file.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size)));
    }
    return images;
}
