// The program's pictures are decoded from bytes: whatever the bytes, a malformed header or short
// data must give empty pixels and never a read past the end, and a picture that does decode has
// exactly width x height pixels.
#include "Resources.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(const Resources::Pixels& pixels) {
    if (pixels.width < 0 || pixels.height < 0)
        std::abort();
    if (pixels.argb.size() !=
        static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Check(Resources::DecodeDib(bytes));
    Check(Resources::DecodeIconImage(bytes));
    return 0;
}
