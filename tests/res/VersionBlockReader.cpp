/*
 * Parses a version-information block into a tree. Each node is a 6-byte header (length, value
 * length, type), a zero-terminated UTF-16 key, zero padding to 4 bytes, the value, more padding,
 * then child nodes up to the node's length. readNode checks each part as it reads and throws
 * std::runtime_error naming the offset of the first fault. text and child read back a parsed node.
 */
#include "VersionBlockReader.h"

#include <stdexcept>

namespace {

// Little-endian; throws when either byte lies past the end of b.
std::uint16_t u16(std::string_view b, std::size_t at) {
    if (at + 2 > b.size()) {
        throw std::runtime_error("field past the end at " + std::to_string(at));
    }
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

// Rounds up to a multiple of 4: 6 becomes 8 and 8 stays 8.
std::size_t align4(std::size_t at) {
    return (at + 3) & ~std::size_t{3};
}

// Stops at the end of b, so padding beyond the data is not required.
void expectZeroPadding(std::string_view b, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < b.size(); ++i) {
        if (b[i] != 0) {
            throw std::runtime_error("padding not zero at " + std::to_string(i));
        }
    }
}

VersionNode readNode(std::string_view b, std::size_t at, std::size_t end) {
    if (at % 4 != 0) {
        throw std::runtime_error("node not 32-bit aligned at " + std::to_string(at));
    }
    VersionNode n;
    n.length = u16(b, at);
    n.valueLength = u16(b, at + 2);
    n.type = u16(b, at + 4);
    std::size_t nodeEnd = at + n.length;
    // A length below 6 cannot hold the header, and a node must end within its parent.
    if (n.length < 6 || nodeEnd > end) {
        throw std::runtime_error("node length does not fit its parent at " + std::to_string(at));
    }
    std::size_t p = at + 6;
    // The key is read up to a zero unit, bounded only by b's size and not by nodeEnd.
    for (;;) {
        std::uint16_t c = u16(b, p);
        p += 2;
        if (c == 0) {
            break;
        }
        n.key += static_cast<char16_t>(c);
    }
    std::size_t valueStart = align4(p);
    expectZeroPadding(b, p, valueStart);
    // For text nodes (type 1), valueLength counts UTF-16 units, so 5 units take 10 bytes; type 0
    // counts bytes, and higher types are rejected.
    std::size_t valueBytes = n.type == 1 ? 2u * n.valueLength : n.valueLength;
    if (n.type > 1 || valueStart + valueBytes > nodeEnd) {
        throw std::runtime_error("bad value of node at " + std::to_string(at));
    }
    n.value = std::string(b.substr(valueStart, valueBytes));
    std::size_t child = align4(valueStart + valueBytes);
    expectZeroPadding(b, valueStart + valueBytes, std::min(child, nodeEnd));
    // Each child must start 4-aligned, and the bytes between its end and the next aligned offset
    // must be zero.
    while (child < nodeEnd) {
        n.children.push_back(readNode(b, child, nodeEnd));
        std::size_t next = align4(child + n.children.back().length);
        expectZeroPadding(b, child + n.children.back().length, std::min(next, nodeEnd));
        child = next;
    }
    // The last child must end exactly at the aligned end of this node; a child running past it
    // throws.
    if (child != align4(nodeEnd)) {
        throw std::runtime_error("children overrun node at " + std::to_string(at));
    }
    return n;
}

} // namespace

// Pairs the bytes little-endian into UTF-16 units. A trailing odd byte is ignored, and the last
// unit must be the zero terminator, which is removed.
std::u16string VersionNode::text() const {
    std::u16string s;
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        auto c = static_cast<char16_t>(static_cast<unsigned char>(value[i]) |
                                       static_cast<unsigned char>(value[i + 1]) << 8);
        s += c;
    }
    if (s.empty() || s.back() != 0) {
        throw std::runtime_error("text value without terminator");
    }
    s.pop_back();
    return s;
}

// Returns the first child whose key matches, or nullptr if none does.
const VersionNode* VersionNode::child(std::u16string_view k) const {
    for (const auto& c : children) {
        if (c.key == k) {
            return &c;
        }
    }
    return nullptr;
}

// The whole view is taken as the root, so the root must fill it apart from padding.
VersionNode ReadVersionBlock(std::string_view block) {
    return readNode(block, 0, block.size());
}
