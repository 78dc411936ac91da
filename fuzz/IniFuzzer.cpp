// A settings file of any bytes: reading never fails, and a write changes that one key only.
#include "IniDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Names and values that a write can store as one line and read back as written (blanks around
// names and values are not part of them).
std::string Clean(std::string_view s, bool isName) {
    std::string out;
    for (char c : s) {
        const bool breaks =
            c == '\r' || c == '\n' || c == '\0' || c == ']' || c == '=' || c == '[' || c == ';';
        if (!(breaks && (isName || c == '\r' || c == '\n' || c == '\0')) && c != ' ' && c != '\t' &&
            c != '\v' && c != '\f') {
            out += c;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout: section \x01 key \x01 value \x01 file bytes.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view parts[3];
    std::string_view rest = input;
    for (auto& part : parts) {
        const auto cut = rest.find('\x01');
        if (cut == std::string_view::npos) {
            return 0;
        }
        part = rest.substr(0, cut);
        rest.remove_prefix(cut + 1);
    }
    const std::string section = Clean(parts[0], true);
    const std::string key = Clean(parts[1], true);
    const std::string value = Clean(parts[2], false);
    if (section.empty() || key.empty()) {
        return 0;
    }

    IniDocument doc{std::string(rest)};
    (void)doc.Find(section, key);
    const std::string before = doc.Bytes();
    doc.Set(section, key, value);
    const auto found = IniDocument(doc.Bytes()).Find(section, key);
    if (!found || *found != value) {
        std::abort();
    }
    // Setting it again to the same value changes nothing.
    IniDocument again(doc.Bytes());
    again.Set(section, key, value);
    if (again.Bytes() != doc.Bytes()) {
        std::abort();
    }
    // The old bytes are kept around the one line that changed: the common prefix and suffix of the
    // two files cover all but one line of the old file.
    std::size_t prefix = 0;
    const std::string& after = doc.Bytes();
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::string_view lost = std::string_view(before).substr(prefix, before.size() - prefix - suffix);
    if (lost.find('\n') != lost.rfind('\n')) {
        std::abort(); // more than one line of the old file was touched
    }
    return 0;
}
