#pragma once
// Writes 8-bit device-independent bitmaps: plain (a bitmap resource) or with the 1-bit mask of an
// icon image, and icon files that hold several such images.
#include "PaletteQuantizer.h"

#include <string>
#include <vector>

// A DIB without file header: 40-byte header, 256-entry palette (blue, green, red, 0), rows bottom-up,
// each padded to 4 bytes. `indices` are top row first.
std::string WriteDib8(int width, int height, const IndexedPicture& picture);

// An icon image: as above with the height doubled in the header and a 1-bit mask after the colour
// rows (1 = transparent), bottom-up and padded to 4 bytes. `transparent` is one flag per pixel, top row
// first; a transparent pixel's colour index should point at black so that the screen shows through.
std::string WriteIconImage8(int size, const IndexedPicture& picture, const std::vector<bool>& transparent);

// A standard icon file: directory followed by the images, in the given order.
struct IconFileEntry {
    int size; // width = height, 1..256
    std::string image;
};
std::string WriteIconFile(const std::vector<IconFileEntry>& entries);
