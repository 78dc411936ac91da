#include "IniDocument.h"

#include <utility>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kNewFileLineEnd = "\r\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

IniDocument::IniDocument(std::string bytes) : m_bytes(std::move(bytes)) {
    Split();
}

void IniDocument::Split() {
    m_lines.clear();
    const std::string_view all(m_bytes);
    // The mark belongs to no line, so that it never becomes part of the first section's name.
    std::size_t pos = all.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    while (pos < all.size()) {
        Line line;
        line.begin = pos;
        const std::size_t newline = all.find('\n', pos);
        if (newline == std::string_view::npos) {
            line.contentEnd = line.end = all.size();
        } else {
            line.end = newline + 1;
            line.contentEnd = (newline > pos && all[newline - 1] == '\r') ? newline - 1 : newline;
        }
        pos = line.end;

        const std::string_view text = Trim(all.substr(line.begin, line.contentEnd - line.begin));
        if (text.empty()) {
            line.kind = Kind::Blank;
        } else if (text.front() == ';') {
            line.kind = Kind::Comment;
        } else if (const std::size_t close = text.find(']');
                   text.front() == '[' && close != std::string_view::npos) {
            line.kind = Kind::Section;
            line.name = Trim(text.substr(1, close - 1));
        } else if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
            line.kind = Kind::Key;
            line.name = Trim(text.substr(0, equals));
            line.value = Trim(text.substr(equals + 1));
        }
        m_lines.push_back(line);
    }
}

std::optional<std::size_t> IniDocument::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && SameName(m_lines[i].name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t IniDocument::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section) {
        ++i;
    }
    return i;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
    const std::optional<std::size_t> header = FindSection(section);
    if (!header) {
        return std::nullopt;
    }
    const std::size_t end = SectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key && SameName(m_lines[i].name, key)) {
            return std::string(m_lines[i].value);
        }
    }
    return std::nullopt;
}

std::string_view IniDocument::LineEnd() const {
    const std::size_t newline = m_bytes.find('\n');
    if (newline == std::string::npos) {
        return kNewFileLineEnd;
    }
    return newline > 0 && m_bytes[newline - 1] == '\r' ? std::string_view("\r\n") : std::string_view("\n");
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    // A file edited by hand on this system may end its lines in LF alone; lines added in another
    // kind would leave it with two.
    const std::string_view lineEnd = LineEnd();
    std::string keyLine;
    keyLine.append(key).append("=").append(value);

    const std::optional<std::size_t> header = FindSection(section);
    if (!header) {
        // Only a file that ends mid-line needs a line end before the new section.
        const std::size_t bodyStart =
            std::string_view(m_bytes).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
        if (m_bytes.size() > bodyStart && m_bytes.back() != '\n') {
            m_bytes.append(lineEnd);
        }
        m_bytes.append("[").append(section).append("]").append(lineEnd);
        m_bytes.append(keyLine).append(lineEnd);
        Split();
        return;
    }

    const std::size_t end = SectionEnd(*header);
    std::size_t anchor = *header;
    for (std::size_t i = *header + 1; i < end; ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Key && SameName(line.name, key)) {
            // The line keeps its own line end (or its lack of one at the end of the file).
            m_bytes.replace(line.begin, line.contentEnd - line.begin, keyLine);
            Split();
            return;
        }
        if (line.kind == Kind::Key || line.kind == Kind::Other) {
            anchor = i;
        }
    }

    // After the section's last line of content, so that blank lines and comments that lead into the
    // next section stay with it.
    const Line& after = m_lines[anchor];
    std::string insert;
    if (after.end == after.contentEnd) {
        insert.append(lineEnd); // the anchor is the file's last line and has no line end
    }
    insert.append(keyLine).append(lineEnd);
    m_bytes.insert(after.end, insert);
    Split();
}
