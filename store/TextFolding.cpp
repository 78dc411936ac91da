#include "TextFolding.h"

#include "TextCodec.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t kLineBreakFolded = 0x2029;
constexpr char16_t kKeptByteFolded = 0xFFFF; // only in folded texts
constexpr char16_t kNeverInText = 0xFFFE;    // only in folded queries
constexpr char16_t kVoicedMark = 0x309B;     // ゛
constexpr char16_t kSemiVoicedMark = 0x309C; // ゜

// Half-width katakana U+FF61-U+FF9F as their full-width forms.
constexpr char16_t kHalfWidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};

struct Tables {
    std::array<char16_t, 0x10000> fold{};
    // For a folded kana: its voiced and semi-voiced forms, 0 where there is none.
    std::array<char16_t, 0x100> voiced{};
    std::array<char16_t, 0x100> semiVoiced{};

    Tables() {
        for (unsigned c = 0; c < 0x10000; ++c)
            fold[c] = static_cast<char16_t>(c);
        for (char16_t c = u'A'; c <= u'Z'; ++c)
            fold[c] = static_cast<char16_t>(c + 0x20);
        for (unsigned c = 0xFF01; c <= 0xFF5E; ++c) // full-width ASCII
            fold[c] = fold[c - 0xFEE0];
        fold[0x3000] = u' ';
        fold[0xFFE5] = u'\\'; // ￥: the yen sign that 5C shows as in Japanese fonts
        fold[0x00A5] = u'\\';
        for (unsigned c = 0x0391; c <= 0x03A9; ++c) // Greek capitals
            if (c != 0x03A2)
                fold[c] = static_cast<char16_t>(c + 0x20);
        for (unsigned c = 0x0410; c <= 0x042F; ++c) // Cyrillic capitals
            fold[c] = static_cast<char16_t>(c + 0x20);
        fold[0x0401] = 0x0451;
        for (unsigned c = 0x30A1; c <= 0x30F6; ++c) // katakana as hiragana
            fold[c] = static_cast<char16_t>(c - 0x60);
        for (unsigned c = 0xFF61; c <= 0xFF9F; ++c)
            fold[c] = fold[kHalfWidthKana[c - 0xFF61]];
        fold[0x3099] = kVoicedMark; // the combining marks
        fold[0x309A] = kSemiVoicedMark;
        fold[0x2028] = kLineBreakFolded;
        for (unsigned c = 0; c < 0x10000; ++c)
            if (TextCodec::IsKeptByteCharacter(static_cast<char16_t>(c)))
                fold[c] = kKeptByteFolded;

        // か..ぢ, つ..ど: the voiced form follows each; は..ほ: voiced +1, semi-voiced +2.
        for (unsigned c = 0x304B; c <= 0x3061; c += 2)
            voiced[c & 0xFF] = static_cast<char16_t>(c + 1);
        for (unsigned c = 0x3064; c <= 0x3068; c += 2)
            voiced[c & 0xFF] = static_cast<char16_t>(c + 1);
        for (unsigned c = 0x306F; c <= 0x307B; c += 3) {
            voiced[c & 0xFF] = static_cast<char16_t>(c + 1);
            semiVoiced[c & 0xFF] = static_cast<char16_t>(c + 2);
        }
        voiced[0x46] = 0x3094; // う -> ゔ
    }

    // The voiced form of folded `base` when `mark` (folded) voices it, else 0.
    char16_t Combine(char16_t base, char16_t mark) const {
        if (base < 0x3040 || base > 0x30FF)
            return 0;
        if (mark == kVoicedMark)
            return voiced[base & 0xFF];
        if (mark == kSemiVoicedMark)
            return semiVoiced[base & 0xFF];
        return 0;
    }
};

const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

// The folded character of each byte alone, and of each pair of bytes that the code page reads as
// one character; taken from the codec itself, so that FoldBytes reads bytes exactly as Decode does.
struct ByteTables {
    static constexpr char16_t kNotOne = 0x0000;   // the pair is not one character
    static constexpr char16_t kBothKept = 0xFFFE; // the pair is two kept bytes, taken together
    std::array<char16_t, 0x100> single{};
    std::array<char16_t, 0x10000> pair{};

    ByteTables() {
        const Tables& t = GetTables();
        std::array<bool, 0x100> keptAlone{};
        std::array<bool, 0x100> lead{};
        for (unsigned b = 0; b < 0x100; ++b) {
            const char alone = static_cast<char>(b);
            const std::u16string c = TextCodec::Decode(std::string_view(&alone, 1));
            single[b] = t.fold[c[0]];
            keptAlone[b] = TextCodec::IsKeptByteCharacter(c[0]);
            // A lead byte takes the "a" after it as the second byte of a pair.
            const char followed[2] = {alone, 'a'};
            const std::u16string d = TextCodec::Decode(std::string_view(followed, 2));
            lead[b] = d.size() == 1 || d[1] != u'a';
        }
        for (unsigned p = 0; p < 0x10000; ++p) {
            const unsigned first = p >> 8;
            const unsigned second = p & 0xFF;
            if (!lead[first]) {
                // One character only as CR LF; two kept bytes that no following byte can part when
                // the second is no lead byte (kept for want of a pair) and no CR (of a CR LF).
                if (first == '\r' && second == '\n')
                    pair[p] = single['\n'];
                else if (keptAlone[first] && keptAlone[second] && !lead[second] && second != '\r')
                    pair[p] = kBothKept;
                continue;
            }
            const char bytes[2] = {static_cast<char>(first), static_cast<char>(second)};
            const std::u16string c = TextCodec::Decode(std::string_view(bytes, 2));
            if (c.size() == 1)
                pair[p] = t.fold[c[0]];
            else if (TextCodec::IsKeptByteCharacter(c[0]) && TextCodec::IsKeptByteCharacter(c[1]) &&
                     second != '\r')
                pair[p] = kBothKept; // kept together, or the second kept alone for good
        }
    }
};

const ByteTables& GetByteTables() {
    static const ByteTables tables;
    return tables;
}

// Appends folded `c`, joining a voiced mark to the kana before it.
inline void Append(const Tables& t, char16_t* out, std::size_t& n, char16_t c) {
    if (n > 0 && (c == kVoicedMark || c == kSemiVoicedMark)) {
        if (const char16_t combined = t.Combine(out[n - 1], c)) {
            out[n - 1] = combined;
            return;
        }
    }
    out[n++] = c;
}

} // namespace

namespace TextFolding {

std::u16string Fold(std::u16string_view text, std::vector<std::uint32_t>* origins) {
    const Tables& t = GetTables();
    std::u16string out;
    out.resize(text.size());
    if (origins)
        origins->clear();
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = t.fold[text[i]];
        if (n > 0 && (c == kVoicedMark || c == kSemiVoicedMark)) {
            if (const char16_t combined = t.Combine(out[n - 1], c)) {
                out[n - 1] = combined;
                continue;
            }
        }
        if (origins)
            origins->push_back(static_cast<std::uint32_t>(i));
        out[n++] = c;
    }
    out.resize(n);
    if (origins)
        origins->push_back(static_cast<std::uint32_t>(text.size()));
    return out;
}

std::u16string FoldBytes(std::string_view bytes) {
    const Tables& t = GetTables();
    const ByteTables& b = GetByteTables();
    std::u16string out;
    out.resize(bytes.size());
    std::size_t n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    while (p < end) {
        if (p + 1 < end) {
            const char16_t c = b.pair[static_cast<unsigned>(p[0]) << 8 | p[1]];
            if (c == ByteTables::kBothKept) {
                out[n++] = kKeptByteFolded;
                out[n++] = kKeptByteFolded;
                p += 2;
                continue;
            }
            if (c != ByteTables::kNotOne) {
                Append(t, out.data(), n, c);
                p += 2;
                continue;
            }
        }
        Append(t, out.data(), n, b.single[*p++]);
    }
    out.resize(n);
    return out;
}

std::u16string FoldQuery(std::u16string_view query) {
    std::u16string folded = Fold(query);
    for (char16_t& c : folded)
        if (c == kKeptByteFolded || c == kLineBreakFolded)
            c = kNeverInText;
    return folded;
}

std::size_t Find(std::u16string_view text, std::u16string_view query) {
    const std::size_t n = text.size();
    const std::size_t m = query.size();
    if (m == 0 || m > n)
        return std::u16string_view::npos;
    // Scanned for: the query's character of the highest code, most often its rarest in Japanese
    // text (a kanji before kana, kana before punctuation and Latin letters).
    std::size_t k = 0;
    for (std::size_t j = 1; j < m; ++j)
        if (query[j] > query[k])
            k = j;
    const char16_t anchor = query[k];
    const char16_t* data = text.data();
    const std::size_t last = n - m; // the last start that fits
    auto matchesAt = [&](std::size_t start) {
        return std::memcmp(data + start, query.data(), m * sizeof(char16_t)) == 0;
    };
    std::size_t start = 0; // candidate starts; the anchor lies k further on
#if defined(__SSE2__)
    // Eight characters at a time.
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(anchor));
    for (; start + 8 <= last + 1; start += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start + k));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, wanted)));
        while (mask != 0) {
            const std::size_t at = start + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
            if (matchesAt(at))
                return at;
            mask &= mask - 1;
            mask &= mask - 1; // both bytes of the character
        }
    }
#endif
    for (; start <= last; ++start)
        if (data[start + k] == anchor && matchesAt(start))
            return start;
    return std::u16string_view::npos;
}

Span FindFirst(std::u16string_view text, std::u16string_view foldedQuery) {
    if (foldedQuery.empty())
        return {};
    std::vector<std::uint32_t> origins;
    const std::u16string folded = Fold(text, &origins);
    const std::size_t at = Find(folded, foldedQuery);
    if (at == std::u16string::npos)
        return {};
    const std::size_t start = origins[at];
    return {start, origins[at + foldedQuery.size()] - start};
}

} // namespace TextFolding
