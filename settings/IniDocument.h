#pragma once
// The bytes of a settings file, split into lines so that one key can be read or set while every other
// byte (comments, unknown lines, blank lines, line ends, a byte-order mark, garbage) stays as it was.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IniDocument {
public:
    explicit IniDocument(std::string bytes);

    // The first section of that name, then its first key of that name; names compared without regard
    // to ASCII letter case. The value comes with the blanks around it removed.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // Replaces the key's line, or adds "key=value" at the end of the section, or adds the section with
    // the key at the end of the file. Lines added end as the file's first line does (LF or CR LF),
    // in CR LF where the file has no line end yet.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    const std::string& Bytes() const { return m_bytes; }

private:
    enum class Kind { Blank, Comment, Section, Key, Other };
    struct Line {
        std::size_t begin = 0;      // first byte of the line's content
        std::size_t contentEnd = 0; // the line end (CR LF or LF) starts here
        std::size_t end = 0;        // first byte of the next line
        Kind kind = Kind::Other;
        std::string_view name;  // section or key name, blanks removed
        std::string_view value; // key value, blanks removed
    };

    void Split();
    std::string_view LineEnd() const;
    std::optional<std::size_t> FindSection(std::string_view section) const;
    std::size_t SectionEnd(std::size_t header) const;

    std::string m_bytes;
    std::vector<Line> m_lines;
};
