// The kernel's mount table as the lock reads it, and this machine's id.
#include "MountTable.h"
#include "MachineId.h"

#include <gtest/gtest.h>

namespace {

// Four lines in the kernel's mount-info layout. A space in a path is written as \040. Two mounts
// are stacked at /tmp/x, so a lookup there must return the later fuse one, not the tmpfs.
const std::string kTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "45 22 0:40 / /run/user/1000/hiyomicho/my\\040diary-01 rw,nosuid,nodev shared:9 - fuse.gocryptfs "
    "/home/a/my\\040diary rw,user_id=1000\n"
    "46 22 0:41 / /tmp/x rw - tmpfs tmpfs rw\n"
    "47 22 0:42 / /tmp/x rw - fuse.gocryptfs /home/a/other rw\n";

// Find matches the mount-point field exactly after undoing its escapes, and undoes them in the
// source field too. When several lines name the same place, the last one wins.
TEST(MountTable, FindsTheLastMountAtExactlyThatPlaceWithEscapesUndone) {
    const auto diary = MountTable::Find(kTable, "/run/user/1000/hiyomicho/my diary-01");
    ASSERT_TRUE(diary);
    EXPECT_EQ(diary->fsType, "fuse.gocryptfs");
    EXPECT_EQ(diary->source, "/home/a/my diary");
    const auto stacked = MountTable::Find(kTable, "/tmp/x");
    ASSERT_TRUE(stacked);
    EXPECT_EQ(stacked->source, "/home/a/other");
    // A folder that only holds a mount point is not itself a mount, and neither is a prefix of
    // one.
    EXPECT_FALSE(MountTable::Find(kTable, "/run/user/1000/hiyomicho"));
    EXPECT_FALSE(MountTable::Find(kTable, "/tmp"));
    // Lines too short to have the fields are skipped rather than read.
    EXPECT_FALSE(MountTable::Find("garbage line\n\n1 2\n", "/tmp"));
}

// Parse keeps only exactly 32 hex digits and lowers their case. Anything else (empty, a word, a
// path, one digit too many) gives an empty id.
TEST(MachineId, OnlyThirtyTwoHexDigitsCount) {
    struct Case {
        const char* name;
        const char* bytes;
        const char* id;
    };
    const Case cases[] = {
        {"usual", "3d1219c7c4c5404aaa1f6d2a48adfda4\n", "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {"upper case", "3D1219C7C4C5404AAA1F6D2A48ADFDA4", "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {"empty (first boot)", "", ""},
        {"uninitialized", "uninitialized\n", ""},
        {"a path in it", "../../../../etc/passwd0123456789ab\n", ""},
        {"too long", "3d1219c7c4c5404aaa1f6d2a48adfda40\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MachineId::Parse(c.bytes), c.id) << c.name;
    // Read falls back to the 15-character "unknown-machine" when no valid id is found, so either
    // length is accepted on any machine.
    EXPECT_EQ(MachineId::Read().size(), MachineId::Read() == "unknown-machine" ? 15u : 32u);
}

} // namespace
