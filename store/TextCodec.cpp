#include "TextCodec.h"

#include "LargeBuffer.h"

#include <array>
#include <cstdint>
#include <iconv.h>
#include <memory>
#include <stdexcept>

namespace {

// Each byte that the code page cannot give back as itself stands as one private-use character
// U+F700 + byte. The code page's own private-use characters lie in U+E000-U+E757, so the two never
// meet; building the tables checks that.
constexpr char16_t kKeptByteBase = 0xF700;
constexpr char16_t kParagraphBreak = 0x2029; // CR LF
constexpr char16_t kLineBreak = 0x2028;      // lone LF
constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;

// Pair table entries: no entry (the second byte cannot follow a lead byte, so the lead byte stands
// alone), or both bytes kept (a well-formed pair without a character that gives back these bytes).
constexpr char16_t kNoPair = 0x0000;
constexpr char16_t kKeepBoth = 0xFFFF;

// Encode table entries: below 0x100 one byte, else two bytes (high, low); kHighSurrogate marks the
// one case that looks at the next character.
constexpr std::uint16_t kHighSurrogate = 0xFFFF;

bool IsLeadByte(unsigned b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsTrailByte(unsigned b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}
bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle OpenIconv(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    return IconvHandle(cd);
}

// One conversion of a short sequence; false unless all input converted into exactly `outSize` bytes.
bool Convert(void* cd, const void* in, std::size_t inSize, void* out, std::size_t& outSize) {
    iconv(static_cast<iconv_t>(cd), nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(static_cast<const char*>(in));
    char* outPtr = static_cast<char*>(out);
    std::size_t inLeft = inSize;
    std::size_t outLeft = outSize;
    if (iconv(static_cast<iconv_t>(cd), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0)
        return false;
    outSize -= outLeft;
    return true;
}

struct Tables {
    std::array<char16_t, 256> single{};          // bytes that are neither lead bytes nor CR
    std::array<std::int16_t, 256> pairRow{};     // row of a lead byte in `pairs`, -1 for other bytes
    std::array<char16_t, 60 * 256> pairs{};      // lead byte row x second byte
    std::array<std::uint16_t, 0x10000> encode{}; // UTF-16 unit -> bytes

    Tables() {
        IconvHandle toUnicode = OpenIconv("UTF-16LE", "CP932");
        IconvHandle toBytes = OpenIconv("CP932", "UTF-16LE");

        // What the code page makes of each character, best fit included where iconv has one.
        for (unsigned c = 0; c < 0x10000; ++c) {
            encode[c] = '?';
            if (IsHighSurrogate(static_cast<char16_t>(c)) || IsLowSurrogate(static_cast<char16_t>(c)))
                continue;
            const std::array<unsigned char, 2> in{static_cast<unsigned char>(c & 0xFF),
                                                  static_cast<unsigned char>(c >> 8)};
            std::array<unsigned char, 8> out{};
            std::size_t size = out.size();
            if (!Convert(toBytes.get(), in.data(), in.size(), out.data(), size))
                continue;
            if (size == 1)
                encode[c] = out[0];
            else if (size == 2 && IsLeadByte(out[0]))
                encode[c] = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
        }

        // A code decodes to a character only when that character gives back the same bytes.
        auto decodeExact = [&](const unsigned char* bytes, std::size_t n) -> char16_t {
            char16_t out[4];
            std::size_t size = sizeof out;
            if (!Convert(toUnicode.get(), bytes, n, out, size) || size != 2)
                return 0;
            const char16_t c = out[0];
            if (c >= kKeptByteBase && c <= kKeptByteBase + 0xFF)
                throw std::logic_error("the code page decodes into the kept-byte characters");
            const std::uint16_t code =
                n == 1 ? bytes[0] : static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
            return encode[c] == code ? c : 0;
        };

        int rows = 0;
        for (unsigned b = 0; b < 256; ++b) {
            const unsigned char byte = static_cast<unsigned char>(b);
            const char16_t kept = static_cast<char16_t>(kKeptByteBase + b);
            pairRow[b] = -1;
            single[b] = kept;
            if (IsLeadByte(b)) {
                pairRow[b] = static_cast<std::int16_t>(rows++);
                for (unsigned t = 0; t < 256; ++t) {
                    const unsigned char pair[2] = {byte, static_cast<unsigned char>(t)};
                    char16_t c = IsTrailByte(t) ? decodeExact(pair, 2) : kNoPair;
                    if (c == 0)
                        c = IsTrailByte(t) ? kKeepBoth : kNoPair;
                    pairs[static_cast<std::size_t>(pairRow[b]) * 256 + t] = c;
                }
            } else if (b != 0 && b != kCR) {
                if (const char16_t c = decodeExact(&byte, 1))
                    single[b] = c;
            }
        }
        single[kLF] = kLineBreak;

        for (unsigned b = 0; b < 256; ++b)
            encode[kKeptByteBase + b] = static_cast<std::uint16_t>(b);
        encode[kParagraphBreak] = static_cast<std::uint16_t>(kCR << 8 | kLF);
        encode[kLineBreak] = kLF;
        for (unsigned c = 0xD800; c <= 0xDBFF; ++c)
            encode[c] = kHighSurrogate;
    }
};

const Tables& GetTables() {
    static const Tables tables; // built once, thread-safe
    return tables;
}

// Decodes into `out`, which has room for one character per byte; returns the end.
char16_t* DecodeInto(const Tables& t, const unsigned char* p, const unsigned char* end, char16_t* out) {
    while (p < end) {
        const unsigned b = *p;
        const int row = t.pairRow[b];
        if (row >= 0) {
            if (p + 1 < end) {
                const unsigned trail = p[1];
                const char16_t c = t.pairs[static_cast<std::size_t>(row) * 256 + trail];
                if (c == kKeepBoth) {
                    *out++ = static_cast<char16_t>(kKeptByteBase + b);
                    *out++ = static_cast<char16_t>(kKeptByteBase + trail);
                    p += 2;
                    continue;
                }
                if (c != kNoPair) {
                    *out++ = c;
                    p += 2;
                    continue;
                }
            }
            *out++ = static_cast<char16_t>(kKeptByteBase + b);
            ++p;
        } else if (b == kCR) {
            if (p + 1 < end && p[1] == kLF) {
                *out++ = kParagraphBreak;
                p += 2;
            } else {
                *out++ = static_cast<char16_t>(kKeptByteBase + kCR);
                ++p;
            }
        } else {
            *out++ = t.single[b];
            ++p;
        }
    }
    return out;
}

} // namespace

namespace TextCodec {

void Prepare() {
    GetTables();
}

std::u16string Decode(std::string_view bytes) {
    const Tables& t = GetTables();
    std::u16string text;
    ResizeForOverwrite(text, bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    char16_t* end = DecodeInto(t, p, p + bytes.size(), text.data());
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

std::string Encode(std::u16string_view text) {
    const Tables& t = GetTables();
    std::string bytes;
    ResizeForOverwrite(bytes, text.size() * 2);
    char* out = bytes.data();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t code = t.encode[text[i]];
        if (code < 0x100) {
            *out++ = static_cast<char>(code);
        } else if (code != kHighSurrogate) {
            *out++ = static_cast<char>(code >> 8);
            *out++ = static_cast<char>(code & 0xFF);
        } else {
            // A character beyond the basic plane has no code: one "?" for the whole pair.
            *out++ = '?';
            if (i + 1 < n && IsLowSurrogate(text[i + 1]))
                ++i;
        }
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

std::size_t EncodedLength(std::u16string_view text) {
    const Tables& t = GetTables();
    std::size_t length = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t code = t.encode[text[i]];
        if (code < 0x100) {
            ++length;
        } else if (code != kHighSurrogate) {
            length += 2;
        } else {
            ++length;
            if (i + 1 < n && IsLowSurrogate(text[i + 1]))
                ++i;
        }
    }
    return length;
}

std::u16string SanitizeInput(std::u16string_view typed) {
    const Tables& t = GetTables();
    std::u16string text;
    text.reserve(typed.size());
    const std::size_t n = typed.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = typed[i];
        if (c == kParagraphBreak || c == kLineBreak) {
            text += c;
        } else if (c == u'\r' || c == u'\n') {
            // A pasted line break, in whatever convention, becomes the box's own line break.
            text += kParagraphBreak;
            if (c == u'\r' && i + 1 < n && typed[i + 1] == u'\n')
                ++i;
        } else if (IsKeptByteCharacter(c) || IsLowSurrogate(c) || c == u'\0') {
            // Only the decoder makes kept-byte characters; typed ones would save as stray bytes, and
            // a typed zero would come back as one.
            text += u'?';
        } else if (IsHighSurrogate(c)) {
            text += u'?';
            if (i + 1 < n && IsLowSurrogate(typed[i + 1]))
                ++i;
        } else {
            const std::uint16_t code = t.encode[c];
            unsigned char bytes[2];
            std::size_t size = 0;
            if (code >= 0x100)
                bytes[size++] = static_cast<unsigned char>(code >> 8);
            bytes[size++] = static_cast<unsigned char>(code & 0xFF);
            char16_t decoded[2];
            char16_t* end = DecodeInto(t, bytes, bytes + size, decoded);
            text.append(decoded, static_cast<std::size_t>(end - decoded));
        }
    }
    return text;
}

bool IsKeptByteCharacter(char16_t c) {
    return c >= kKeptByteBase && c <= kKeptByteBase + 0xFF;
}

} // namespace TextCodec
