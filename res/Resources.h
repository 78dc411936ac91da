#pragma once
// The program's resources, addressed by kind and number. Pure data and decoding; no window system.
#include "DialogTemplate.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Resources {

// The dialog template with that number, or nullptr.
const DialogTemplate* FindDialog(int id);

// The string with that number (UTF-8), or empty when there is none.
std::string LoadString(int id);

// Raw resource bytes: the bitmap as a DIB without file header, an icon group's images (each a DIB
// with its 1-bit mask) in directory order, the manifest, the version block. Empty when absent.
std::string_view Bitmap(int id);
std::vector<std::string_view> IconImages(int groupId);
std::string_view Manifest();
std::string_view VersionBlock();

// Decoded pixels, 0xAARRGGBB, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// A DIB (40-byte header, palette, bottom-up rows); an icon image also applies its 1-bit mask as
// transparency. Empty Pixels when the bytes are not such an image.
Pixels DecodeDib(std::string_view dib);
Pixels DecodeIconImage(std::string_view image);

} // namespace Resources
