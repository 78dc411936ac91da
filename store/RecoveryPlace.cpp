/*
 * Works out the folder that holds a diary folder's recovery files, and checks or creates it. For()
 * gives the place that KeepInside named when the diary folder's canonical path matches it.
 * Otherwise it builds a path under the state home from the folder's last part and a 16-digit hex
 * hash of its canonical path. Trusted and Make both require the place and its parent to pass
 * IsPrivate, and Make creates missing folders first. KeepInside's choice lives in one
 * function-local static that every later call reads.
 */
#include "RecoveryPlace.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// FNV-1a: stable across versions and machines, which a standard library hash need not be.
std::uint64_t Hash(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string StateHome() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative or empty XDG_STATE_HOME is ignored, and HOME is used instead.
    if (state != nullptr && state[0] == '/') {
        return state;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return {};
    }
    return std::string(home) + "/.local/state";
}

// The same folder reached by another path (a link, "..") has one place.
std::string Canonical(const std::string& path) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        std::string canonical = resolved;
        std::free(resolved);
        return canonical;
    }
    return path;
}

bool MakeFolders(const std::string& path) {
    // Starts at 1 to skip the leading '/', then makes each prefix up to the next '/'. For "/a/b"
    // it makes "/a", then "/a/b" once find gives npos. Folders that already exist are passed over.
    for (std::string::size_type at = 1; at != std::string::npos;) {
        at = path.find('/', at + 1);
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool IsPrivateStatus(const struct stat& st) {
    // The directory must be owned by the effective user, and neither its group nor others may
    // write to it.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string ParentOf(const std::string& path) {
    // With no '/' at all, rfind gives npos and the whole path comes back.
    return path.substr(0, path.rfind('/'));
}

// The mounted locked diary and the place inside it, once KeepInside named them.
struct Inside {
    std::string diary; // canonical
    std::string place;
};
Inside& InsidePlace() {
    static Inside inside;
    return inside;
}

} // namespace

namespace RecoveryPlace {

void KeepInside(const std::string& diaryFolder, const std::string& machineId) {
    std::string diary = Canonical(diaryFolder);
    // Trailing slashes are dropped so that "/d/" and "/d" compare equal, while "/" stays as it is.
    while (diary.size() > 1 && diary.back() == '/') {
        diary.pop_back();
    }
    InsidePlace() = {diary, diary + "/.hiyomicho/recovery-" + machineId};
}

std::string For(const std::string& diaryFolder) {
    // Only when KeepInside has been called; otherwise the diary path stays empty.
    if (const Inside& inside = InsidePlace(); !inside.diary.empty()) {
        std::string canonical = Canonical(diaryFolder);
        while (canonical.size() > 1 && canonical.back() == '/') {
            canonical.pop_back();
        }
        if (canonical == inside.diary) {
            return inside.place;
        }
    }
    const std::string stateHome = StateHome();
    if (stateHome.empty()) {
        return {};
    }
    std::string canonical = Canonical(diaryFolder);
    while (canonical.size() > 1 && canonical.back() == '/') {
        canonical.pop_back();
    }
    // A path without '/' gives rfind npos, and npos + 1 is 0, so the whole string is used. A path
    // of "/" gives an empty last part.
    std::string last = canonical.substr(canonical.rfind('/') + 1);
    if (last.empty() || last.size() > 64) {
        last = "diary";
    }
    char hash[17];
    // 16 hex digits plus the terminating NUL.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Hash(canonical)));
    return stateHome + "/hiyomicho/" + last + "-" + hash;
}

bool IsPrivate(const std::string& folder) {
    struct stat named {};
    // lstat, so a link reports itself and not its target.
    if (::lstat(folder.c_str(), &named) != 0 || !IsPrivateStatus(named)) {
        return false;
    }
    // And what is opened is what was looked at: no link put in its place meanwhile.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat opened {};
    const bool same = ::fstat(fd, &opened) == 0 && IsPrivateStatus(opened) && opened.st_ino == named.st_ino &&
                      opened.st_dev == named.st_dev;
    ::close(fd);
    return same;
}

std::string Trusted(const std::string& diaryFolder) {
    const std::string place = For(diaryFolder);
    // The parent is checked before the place itself, and a missing folder fails IsPrivate.
    return !place.empty() && IsPrivate(ParentOf(place)) && IsPrivate(place) ? place : std::string();
}

std::string Make(const std::string& diaryFolder, std::string* refused) {
    if (refused != nullptr) {
        refused->clear();
    }
    const std::string place = For(diaryFolder);
    // Here refused stays empty: nothing was found to refuse.
    if (place.empty() || !MakeFolders(place)) {
        return diaryFolder;
    }
    // Parent first, so refused names the first folder that fails.
    for (const std::string& folder : {ParentOf(place), place}) {
        if (!IsPrivate(folder)) {
            if (refused != nullptr) {
                *refused = folder;
            }
            return diaryFolder;
        }
    }
    return place;
}

} // namespace RecoveryPlace
