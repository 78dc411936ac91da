/*
 * Keeps one size per named window in a file beside the machine's settings file. Path derives the
 * file's location from the settings path. Read returns the first sane "name=WIDTHxHEIGHT" line.
 * Write rebuilds the file from its other lines, adds the new line at the end and replaces the file
 * atomically.
 */
#include "WindowSizes.h"

#include "AtomicFile.h"
#include "MachineSettings.h"

#include <cstdio>
#include <sstream>

namespace {

constexpr int kLargest = 100000; // pixels: no screen is wider

std::optional<WindowSizes::Size> SizeOfLine(const std::string& line, const std::string& name) {
    if (line.compare(0, name.size() + 1, name + "=") != 0) {
        return std::nullopt;
    }
    WindowSizes::Size size;
    char end = 0;
    // The trailing %c makes sscanf return 3 when anything follows the height, so "800x600" is
    // accepted and "800x600px" or a line ending in CR is not.
    if (std::sscanf(line.c_str() + name.size() + 1, "%dx%d%c", &size.width, &size.height, &end) != 2 ||
        size.width <= 0 || size.height <= 0 || size.width > kLargest || size.height > kLargest) {
        return std::nullopt;
    }
    return size;
}

} // namespace

namespace WindowSizes {

std::string Path() {
    const std::string settings = MachineSettings::Path();
    // No settings path gives an empty path, which Read and Write both treat as no file.
    return settings.empty() ? std::string() : settings.substr(0, settings.find_last_of('/')) + "/windows.ini";
}

std::optional<Size> Read(const std::string& path, const std::string& name) {
    std::string bytes;
    if (path.empty() || ReadWholeFile(path, bytes) != FileReadResult::Read) {
        return std::nullopt;
    }
    std::istringstream lines(bytes);
    // A malformed line for `name` is skipped, and a later good one can still match.
    for (std::string line; std::getline(lines, line);) {
        if (const std::optional<Size> size = SizeOfLine(line, name)) {
            return size;
        }
    }
    return std::nullopt;
}

bool Write(const std::string& path, const std::string& name, Size size) {
    if (path.empty() || !MachineSettings::MakeFolders(path.substr(0, path.find_last_of('/')))) {
        return false;
    }
    std::string old;
    ReadWholeFile(path, old); // missing or unreadable: begun afresh
    std::string bytes;
    std::istringstream lines(old);
    for (std::string line; std::getline(lines, line);) {
        // Empty lines and every old line for `name` are dropped, so the name ends up with exactly
        // one line, the last.
        if (line.compare(0, name.size() + 1, name + "=") != 0 && !line.empty()) {
            bytes += line + "\n";
        }
    }
    bytes += name + "=" + std::to_string(size.width) + "x" + std::to_string(size.height) + "\n";
    return ReplaceFileAtomically(path, bytes);
}

} // namespace WindowSizes
