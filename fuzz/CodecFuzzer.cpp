// Any bytes must come back from the text box exactly, and what the user may type must encode to
// the length the panel shows.
#include "TextCodec.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = TextCodec::Decode(bytes);
    if (TextCodec::Encode(text) != bytes) {
        std::abort();
    }
    if (TextCodec::EncodedLength(text) != bytes.size()) {
        std::abort();
    }

    // The same input read as typed UTF-16 (any code units, lone surrogates included).
    std::u16string typed(size / 2, u'\0');
    for (std::size_t i = 0; i < typed.size(); ++i) {
        typed[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    const std::u16string entered = TextCodec::SanitizeInput(typed);
    const std::string saved = TextCodec::Encode(entered);
    if (TextCodec::EncodedLength(entered) != saved.size()) {
        std::abort();
    }
    // What the box shows after entry is what a save and a reload give back.
    if (TextCodec::Decode(saved) != entered) {
        std::abort();
    }
    return 0;
}
