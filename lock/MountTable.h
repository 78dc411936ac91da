#pragma once
// What the kernel has mounted where, from /proc/self/mountinfo.
#include <optional>
#include <string>

namespace MountTable {

struct Entry {
    std::string mountPoint;
    std::string fsType; // "fuse.gocryptfs" for a gocryptfs mount
    std::string source; // the cipher folder, for gocryptfs
};

// The mount at exactly `mountPoint`, the last one when several are stacked; none when nothing is
// mounted there.
std::optional<Entry> At(const std::string& mountPoint);

// The same, from the text of a mountinfo file.
std::optional<Entry> Find(const std::string& mountinfo, const std::string& mountPoint);

} // namespace MountTable
