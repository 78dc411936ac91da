#pragma once
// A tmpfs of a few kilobytes mounted on a fresh directory, so that a write really runs out of space.
// Needs root (the tests and CI run as root); without it the caller skips with the reason.
#include "TempDir.h"

#include <string>

#include <sys/mount.h>

class SmallTmpfs {
public:
    explicit SmallTmpfs(const std::string& size) {
        const std::string options = "size=" + size + ",mode=0755";
        m_mounted = ::mount("tmpfs", m_dir.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (m_mounted) {
            ::umount2(m_dir.path().c_str(), MNT_DETACH);
        }
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return m_mounted; }
    const TempDir& dir() const { return m_dir; }

private:
    TempDir m_dir;
    bool m_mounted = false;
};
