#pragma once
// Reads a version-information block back into its tree of nodes, checking the layout as it goes:
// every node 32-bit aligned, lengths that fit their parent, padding that is zero.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VersionNode {
    std::uint16_t length = 0;
    std::uint16_t valueLength = 0;
    std::uint16_t type = 0;
    std::u16string key;
    std::string value; // raw bytes: valueLength bytes for binary nodes, valueLength UTF-16 units for text
    std::vector<VersionNode> children;

    std::u16string text() const; // the value of a text node without its terminator
    const VersionNode* child(std::u16string_view key) const;
};

// Throws std::runtime_error with the offset and what was wrong.
VersionNode ReadVersionBlock(std::string_view block);
