#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A name of our own beside the target; O_EXCL makes a clash with any other file harmless.
int CreateTemporary(const std::string& target, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    const std::string prefix =
        DirectoryOf(target) + "/." + BaseNameOf(target) + ".tmp-" + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = prefix + "-" + std::to_string(counter.fetch_add(1));
        // 0666 lets the umask decide the bits of a file created by its first write.
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

std::string Canonical(const std::string& path) {
    std::string canonical;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        canonical = resolved;
        std::free(resolved);
    }
    return canonical;
}

void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // the rename is already done; a failure here cannot be undone, only ignored
        ::close(fd);
    }
}

} // namespace

FileReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::string target;
    if (!ResolveWithinFolder(path, target)) {
        return FileReadResult::Failed;
    }
    // O_NONBLOCK: a FIFO put in the file's place must not hang the program. O_NOFOLLOW: the target
    // was resolved above; a link put there since is not followed.
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        return errno == ENOENT ? FileReadResult::Missing : FileReadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSmallFileBytes) {
        ::close(fd);
        return FileReadResult::Failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            bytes.clear();
            return FileReadResult::Failed;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > static_cast<std::size_t>(kMaxSmallFileBytes)) { // grew meanwhile
            ::close(fd);
            bytes.clear();
            return FileReadResult::Failed;
        }
    }
    ::close(fd);
    return FileReadResult::Read;
}

bool ResolveWithinFolder(const std::string& path, std::string& target) {
    target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return true;
    }
    const std::string folder = Canonical(DirectoryOf(path));
    target = Canonical(path);
    if (folder.empty() || target.empty()) {
        return false; // a dangling link is not followed
    }
    const std::string prefix = folder == "/" ? folder : folder + "/";
    return target.size() > prefix.size() && target.compare(0, prefix.size(), prefix) == 0;
}

bool MayReplaceFile(const std::string& path, std::string& target) {
    struct stat st {};
    // Replace the file the link points at, not the link; only inside the file's own folder.
    if (!ResolveWithinFolder(path, target)) {
        return false;
    }
    if (::lstat(target.c_str(), &st) == 0) {
        // access() also catches a read-only mount and a file that belongs to someone else.
        return S_ISREG(st.st_mode) && (st.st_mode & kAnyWriteBit) != 0 && ::access(target.c_str(), W_OK) == 0;
    }
    if (errno != ENOENT) {
        return false;
    }
    const std::string directory = DirectoryOf(target);
    return ::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & kAnyWriteBit) != 0 &&
           ::access(directory.c_str(), W_OK) == 0;
}

bool ReplaceFileAtomically(const std::string& target, const std::string& bytes) {
    return ReplaceFileAtomically(target, [&bytes](int fd) { return WriteAll(fd, bytes); });
}

bool ReplaceFileAtomically(const std::string& target, const std::function<bool(int fd)>& write) {
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    const std::string directory = DirectoryOf(target);
    struct stat dir {};
    // Root may create files in a directory without write bits; the settings must not.
    if (::stat(directory.c_str(), &dir) != 0 || (dir.st_mode & kAnyWriteBit) == 0) {
        return false;
    }

    std::string tempPath;
    const int fd = CreateTemporary(target, tempPath);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    if (replacing) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
        if (ok && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
            // Best effort: only root can give the file back to its owner, and nobody else needs to.
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
                errno = 0;
            }
        }
    }
    ok = ok && write(fd) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    SyncDirectory(directory);
    return true;
}
