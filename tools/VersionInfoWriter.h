#pragma once
// Builds a version-information block (VS_VERSIONINFO layout) from the program's version and texts.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct VersionInfo {
    std::uint16_t version[4];                                       // major, minor, patch, build
    std::uint16_t language;                                         // e.g. 0x0411
    std::uint16_t codePage;                                         // e.g. 1200 (UTF-16)
    std::vector<std::pair<std::u16string, std::u16string>> strings; // key, value, in table order
};

// The block itself; every structure starts on a 32-bit boundary and each wLength excludes the padding
// that follows the structure. `totalSize` pads the result with zero bytes after the root block
// (a resource may be longer than its root structure); 0 means no padding.
std::string WriteVersionInfo(const VersionInfo& info, std::size_t totalSize = 0);
