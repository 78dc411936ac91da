#pragma once
// The form in which the search compares texts, so that what a Japanese reader takes for the same
// word is the same: Latin (also Greek and Cyrillic) letters in one case, full-width ASCII and the
// ideographic space as their ASCII forms, half-width katakana as full-width, katakana as hiragana,
// and a kana followed by a voiced or semi-voiced mark (ｶﾞ, カ゛) as the one voiced kana (が).
// Both line breaks become U+2029 and a query never holds one, so a match never spans a line.
// Kept bytes (TextCodec) become a character that no folded query holds: they never match.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TextFolding {

// The folded text. With `origins`, origins[i] is the index in `text` where the source of folded
// character i starts, and one more entry holds text.size(): a folded range [b, e) comes from
// [origins[b], origins[e]) of the text.
std::u16string Fold(std::u16string_view text, std::vector<std::uint32_t>* origins = nullptr);

// Fold(TextCodec::Decode(bytes)), in one pass over the bytes: the same characters, without the
// decoded text in between.
std::u16string FoldBytes(std::string_view bytes);

// Whether a folded character stands for a kept byte.
inline bool IsKeptByte(char16_t folded) {
    return folded == 0xFFFF;
}

// The folded query: as Fold, but kept-byte characters and line breaks become a character that no
// folded text holds.
std::u16string FoldQuery(std::u16string_view query);

// The index of the first occurrence of `query` (not empty) in the folded `text`, or npos.
std::size_t Find(std::u16string_view text, std::u16string_view query);

// A match in an unfolded text, in its own indices.
struct Span {
    std::size_t start = 0;
    std::size_t length = 0;
};

// The first match of a folded query (not empty) in `text`, in the text's indices; length 0 when
// there is none.
Span FindFirst(std::u16string_view text, std::u16string_view foldedQuery);

} // namespace TextFolding
