#pragma once
// Little-endian byte output, the byte order of every binary resource format written here.
#include <cstdint>
#include <string>
#include <string_view>

class ByteWriter {
public:
    void u8(std::uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v & 0xFF));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void raw(std::string_view b) { bytes_.append(b); }
    void zeros(std::size_t n) { bytes_.append(n, '\0'); }
    void alignTo4() { zeros((4 - bytes_.size() % 4) % 4); }

    // Overwrites a 16-bit field written earlier, for lengths known only after the children.
    void patchU16(std::size_t at, std::uint16_t v) {
        bytes_[at] = static_cast<char>(v & 0xFF);
        bytes_[at + 1] = static_cast<char>(v >> 8);
    }

    std::size_t size() const { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};
