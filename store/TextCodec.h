#pragma once
// The exact codec between day-file bytes (code page 932) and the text box's text (UTF-16, as in
// QTextDocument::toRawText()). encode(decode(b)) == b for every byte string b:
//   CR LF <-> U+2029 (paragraph break), lone LF <-> U+2028 (line break inside a paragraph);
//   bytes that do not decode, a lone CR, zero bytes and two-byte codes whose character re-encodes
//   to other bytes are kept as private-use characters outside U+E000-U+E757 (the code page's own
//   user-defined area), so they come back as the same bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace TextCodec {

std::u16string Decode(std::string_view bytes);
std::string Encode(std::u16string_view text);

// The number of bytes Encode(text) gives, without building them.
std::size_t EncodedLength(std::u16string_view text);

// What text entering the box by typing or pasting becomes: every character that the code page
// cannot hold as itself is replaced by what a save and a reload would give back (its best-fit
// character, or "?"), so that what the box shows is what will be saved. U+2029 and U+2028 stay;
// CR LF, CR or LF pasted from elsewhere become U+2029, the box's own line break. Kept-byte
// characters and zero, typed or pasted, become "?": only Decode makes kept bytes. Give it only the
// text that enters the box, never the box's whole text, which holds the kept bytes of the file.
std::u16string SanitizeInput(std::u16string_view typed);

// Builds the code page's tables now, if no call has built them yet. They take some milliseconds,
// asked of the C library one code at a time; the first Decode or Encode otherwise builds them.
// Safe on any thread: a call meanwhile waits for the one building.
void Prepare();

// True for the private-use characters that stand for kept bytes (the text box shows them visibly).
bool IsKeptByteCharacter(char16_t c);

} // namespace TextCodec
