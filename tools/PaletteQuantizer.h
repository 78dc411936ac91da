#pragma once
// Reduces a picture to a palette of at most 256 colours: the fixed colours first, exactly, then a
// median cut of the remaining colours; every pixel takes the nearest palette entry.
#include <cstdint>
#include <vector>

struct IndexedPicture {
    std::vector<std::uint32_t> palette; // 0x00RRGGBB, exactly 256 entries
    std::vector<std::uint8_t> indices;  // one per pixel, same order as the input
};

// `rgb` holds 0x??RRGGBB; the top byte is ignored. Fixed colours keep their order at the start of the
// palette, so a caller can rely on their indices.
IndexedPicture QuantizePicture(const std::vector<std::uint32_t>& rgb,
                               const std::vector<std::uint32_t>& fixedColours);
