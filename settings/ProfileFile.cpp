#include "ProfileFile.h"

#include "AtomicFile.h"
#include "IniDocument.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace {

std::optional<std::string> ReadValue(const std::string& path, const std::string& section,
                                     const std::string& key) {
    std::string bytes;
    if (ReadWholeFile(path, bytes) != FileReadResult::Read) {
        return std::nullopt; // a missing or unreadable file reads as if it held nothing
    }
    return IniDocument(std::move(bytes)).Find(section, key);
}

// The value has had its surrounding blanks removed already. A number beyond 32 bits is clamped to the
// nearest representable int, so a hand-edited huge edge stays huge instead of wrapping to its opposite.
int ParseProfileInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t kLimit = std::int64_t{INT_MAX} + 1; // magnitude of INT_MIN
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kLimit) {
            magnitude = kLimit; // saturate early so the accumulator never overflows
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}

bool HasLineBreakOrZero(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsBlankAtEdge(std::string_view name) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return blank(name.front()) || blank(name.back());
}

// Names that the file could not hold so that they read back as the same key are refused rather than
// written as lines that would break the file's structure.
bool IsWritable(std::string_view section, std::string_view key, std::string_view value) {
    if (section.empty() || key.empty() || IsBlankAtEdge(section) || IsBlankAtEdge(key)) {
        return false;
    }
    if (HasLineBreakOrZero(section) || HasLineBreakOrZero(key) || HasLineBreakOrZero(value)) {
        return false;
    }
    return section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos &&
           key.front() != ';' && key.front() != '[';
}

} // namespace

ProfileFile::ProfileFile(std::string path) : m_path(std::move(path)) {}

int ProfileFile::GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const {
    const std::optional<std::string> value = ReadValue(m_path, section, key);
    if (!value || value->empty()) {
        return defaultValue;
    }
    return ParseProfileInt(*value);
}

bool ProfileFile::GetProfileString(const std::string& section, const std::string& key,
                                   std::string& value) const {
    std::optional<std::string> stored = ReadValue(m_path, section, key);
    if (!stored) {
        value.clear();
        return false;
    }
    value = std::move(*stored);
    return true;
}

bool ProfileFile::WriteProfileInt(const std::string& section, const std::string& key, int value) const {
    return WriteProfileString(section, key, std::to_string(value)); // the same digits as "%d"
}

bool ProfileFile::WriteProfileString(const std::string& section, const std::string& key,
                                     const std::string& value) const {
    if (!IsWritable(section, key, value)) {
        return false;
    }
    std::string target;
    if (!MayReplaceFile(m_path, target)) {
        return false;
    }
    std::string bytes;
    // A file that exists but cannot be read must not be replaced by one that holds only this key.
    if (ReadWholeFile(target, bytes) == FileReadResult::Failed) {
        return false;
    }
    IniDocument document(std::move(bytes));
    document.Set(section, key, value);
    return ReplaceFileAtomically(target, document.Bytes());
}
