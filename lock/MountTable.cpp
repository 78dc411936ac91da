/*
 * Looks up one mount point in the text of /proc/self/mountinfo and gives its filesystem type and
 * unescaped source. At reads the calling process's live table and passes it to Find, which works
 * on whatever text it is given.
 */
#include "MountTable.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// mountinfo writes space, tab, newline and backslash in paths as octal escapes (\040).
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded, so \040 becomes a space.
        // Anything else is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string octal = field.substr(i + 1, 3);
            if (octal.size() == 3 && octal.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(octal, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

} // namespace

namespace MountTable {

std::optional<Entry> Find(const std::string& mountinfo, const std::string& mountPoint) {
    std::optional<Entry> found;
    std::istringstream lines(mountinfo);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::vector<std::string> fields{std::istream_iterator<std::string>(in), {}};
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        std::size_t dash = 6;
        // The optional fields vary in number, so the "-" separator is searched for from field 6
        // on. The filesystem type and the source are the two fields after it.
        while (dash < fields.size() && fields[dash] != "-") {
            ++dash;
        }
        // Lines without a mount point field, or without two fields after "-", are skipped. The
        // mount point is compared after unescaping, as an exact string.
        if (fields.size() < 5 || dash + 2 >= fields.size() || Unescape(fields[4]) != mountPoint) {
            continue;
        }
        // A later matching line replaces an earlier one, so the last entry for the place wins.
        // Only the source is unescaped.
        found = Entry{mountPoint, fields[dash + 1], Unescape(fields[dash + 2])};
    }
    return found;
}

std::optional<Entry> At(const std::string& mountPoint) {
    std::ifstream in("/proc/self/mountinfo");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return Find(text, mountPoint);
}

} // namespace MountTable
