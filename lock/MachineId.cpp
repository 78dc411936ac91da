/*
 * Takes the machine id from the first of two files whose first line is 32 hex digits, lowercased,
 * with a fixed fallback when neither has one.
 */
#include "MachineId.h"

#include <cctype>
#include <fstream>

namespace MachineId {

std::string Parse(const std::string& bytes) {
    // Without a newline, find gives npos and the whole text becomes the line.
    const std::string line = bytes.substr(0, bytes.find('\n'));
    if (line.size() != 32) {
        return {};
    }
    std::string id;
    for (const char c : line) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return {};
        }
        id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return id;
}

std::string Read() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path, std::ios::binary);
        char buffer[64];
        // At most 64 bytes are read, enough for 32 digits and a newline. A missing file reads
        // nothing, gcount is 0, and Parse gives empty, so the next path is tried.
        in.read(buffer, sizeof buffer);
        const std::string bytes(buffer, static_cast<std::size_t>(in.gcount()));
        if (std::string id = Parse(bytes); !id.empty()) {
            return id;
        }
    }
    return "unknown-machine";
}

} // namespace MachineId
