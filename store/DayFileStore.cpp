#include "DayFileStore.h"

#include "DayCopy.h"
#include "DiaryEntry.h"
#include "FileException.h"
#include "LargeBuffer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

[[noreturn]] void Fail(int err, const std::string& fileName) {
    throw CFileException(CFileException::CauseFromErrno(err), err, fileName);
}

[[noreturn]] void Denied(const std::string& fileName, int err) {
    throw CFileException(CFileException::accessDenied, err, fileName);
}

// Why an entry of the folder was not opened, as the error box says it: a link that leads outside
// the folder, a directory, a FIFO or a device are all access denied, as the system would say of a
// file it may not touch.
[[noreturn]] void Refused(const DiaryEntry& entry, const std::string& fileName) {
    switch (entry.refusal()) {
    case DiaryEntry::Refusal::Missing:
        Fail(ENOENT, fileName);
    case DiaryEntry::Refusal::LinkOutside:
        Denied(fileName, EACCES);
    case DiaryEntry::Refusal::NotAFile:
        Denied(fileName, entry.error() != 0 ? entry.error() : EACCES);
    case DiaryEntry::Refusal::TooLarge:
        throw CFileException::TooLarge(fileName, static_cast<long long>(entry.status().st_size));
    case DiaryEntry::Refusal::None:
    case DiaryEntry::Refusal::Failed:
        break;
    }
    Fail(entry.error() != 0 ? entry.error() : EIO, fileName);
}

std::string DirectoryOfPath(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A descriptor that is closed however the operation ends; Close() reports the error of a close that
// the operation wants to check.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Close() {
        const int fd = std::exchange(m_fd, -1);
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int m_fd = -1;
};

// A file without any write bit is read-only for everyone: root bypasses the permission check of
// the kernel, so the store honours the bits itself.
bool IsReadOnly(const struct stat& st) {
    return (st.st_mode & 0222) == 0;
}

// Opens an existing file the way the diary opens its day files: for reading, without sharing. The
// exclusive advisory lock is what "without sharing" means here, so a lock held by another process is
// a sharing violation. Non-blocking, so that a FIFO named like a day file cannot hang the window.
FileDescriptor OpenLocked(const std::string& path, const std::string& fileName, struct stat* st) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.Valid())
        Fail(errno == ELOOP ? EACCES : errno, fileName);
    struct stat own {};
    if (::fstat(fd.Get(), &own) != 0)
        Fail(errno, fileName);
    if (S_ISDIR(own.st_mode))
        Denied(fileName, EISDIR);
    if (!S_ISREG(own.st_mode))
        Denied(fileName, EACCES);
    while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            Fail(errno, fileName);
    }
    if (st)
        *st = own;
    return fd;
}

bool EndsWithTxt(const std::string& s) {
    if (s.size() < 4)
        return false;
    const char* e = s.data() + s.size() - 4;
    return e[0] == '.' && (e[1] | 0x20) == 't' && (e[2] | 0x20) == 'x' && (e[3] | 0x20) == 't';
}

// The temporary file sits beside the day file, hidden, and never ends in ".txt": the information
// panel counts every ".txt" entry, hidden ones included, and would count a save in progress.
std::string TemporaryPrefix(const std::string& base) {
    const std::string stem = EndsWithTxt(base) ? base.substr(0, base.size() - 4) : base;
    return "." + stem + ".tmp";
}
constexpr std::size_t kTemporarySuffixLength = 6;

std::string TemporaryName(const std::string& directory, const std::string& base) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Reseeded in a forked child, or parent and child would try the same names in the same order.
    thread_local pid_t seededFor = 0;
    thread_local std::mt19937_64 random;
    if (seededFor != ::getpid()) {
        seededFor = ::getpid();
        random.seed(std::random_device{}() ^ static_cast<std::uint64_t>(seededFor) ^
                    static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    }
    std::string name = directory + "/" + TemporaryPrefix(base);
    for (std::size_t i = 0; i < kTemporarySuffixLength; ++i)
        name += kAlphabet[random() % (sizeof kAlphabet - 1)];
    return name;
}

// A save that was killed part-way leaves its temporary file behind. Every temporary file is locked
// by the save that writes it, so one whose lock can be taken belongs to no running save and goes.
// Best effort: a cleaning that fails leaves the file for the next save.
void RemoveStaleTemporaries(const std::string& directory, const std::string& base) {
    const std::string prefix = TemporaryPrefix(base);
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() != prefix.size() + kTemporarySuffixLength || name.substr(0, prefix.size()) != prefix)
            continue;
        FileDescriptor fd(
            ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (fd.Valid() && ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0)
            (void)::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Creates the temporary file with mode 0666, so that the umask and any default ACL of the directory
// give a new day file the same permissions that a plain open() would. It is locked at once; should
// another save's cleaning have taken it between the creation and the lock, another name is tried.
std::pair<FileDescriptor, std::string> CreateTemporary(const std::string& directory, const std::string& base,
                                                       const std::string& fileName) {
    for (int attempt = 0;; ++attempt) {
        std::string path = TemporaryName(directory, base);
        FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (fd.Valid()) {
            struct stat st {};
            if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.Get(), &st) == 0 && st.st_nlink > 0)
                return {std::move(fd), std::move(path)};
            if (attempt == 100)
                Fail(EAGAIN, fileName);
            continue;
        }
        if (errno != EEXIST || attempt == 100)
            Fail(errno, fileName);
    }
}

void WriteAll(int fd, const std::string& bytes, const std::string& fullPath) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno, fullPath);
        }
        if (n == 0)
            Fail(EIO, fullPath);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Removes the temporary file unless the rename has put it in place.
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(std::string path) : m_path(std::move(path)) {}
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
    ~TemporaryFileGuard() {
        if (!m_committed)
            ::unlink(m_path.c_str());
    }
    void Commit() { m_committed = true; }

private:
    std::string m_path;
    bool m_committed = false;
};

// All bytes from `fd` to its end; a file that is or grows larger than any day is refused.
std::string ReadAll(int fd, std::size_t sizeHint, const std::string& path) {
    constexpr auto kLimit = static_cast<std::size_t>(DiaryEntry::kMaxBytes);
    const std::string name = path.substr(path.rfind('/') + 1);
    if (sizeHint > kLimit)
        throw CFileException::TooLarge(name, static_cast<long long>(sizeHint));
    std::string bytes;
    try {
        ResizeForOverwrite(bytes, sizeHint + 1); // +1: the end shows at once
        std::size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                if (got > kLimit)
                    throw CFileException::TooLarge(name, static_cast<long long>(got));
                bytes.resize(std::min(bytes.size() * 2, kLimit + 1));
            }
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                Fail(errno, path);
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    } catch (const std::bad_alloc&) {
        throw CFileException::OutOfMemory(name);
    }
    return bytes;
}

// The bytes of a regular file in `directory`, read without a lock; none when there is no such entry.
std::optional<std::string> ReadSnapshot(const std::string& directory, const std::string& path,
                                        const std::string& fileName) {
    DiaryEntry entry = DiaryEntry::Open(directory, fileName);
    if (entry.refusal() == DiaryEntry::Refusal::Missing)
        return std::nullopt;
    if (!entry.IsOpen())
        Refused(entry, fileName);
    return ReadAll(entry.fd(), static_cast<std::size_t>(entry.status().st_size), path);
}

std::string StemOf(const std::string& name) {
    return EndsWithTxt(name) ? name.substr(0, name.size() - 4) : name;
}

// The name of the copy for the `attempt`-th try: the moment's own numbers first, then, should a
// thousand of them be taken, numbers drawn at random, so that outside text always finds a place.
std::string CopyName(const std::string& stem, std::time_t now, int attempt) {
    if (attempt < 1000)
        return DayCopy::OutsideName(stem, now, attempt);
    thread_local std::mt19937 random(std::random_device{}());
    return DayCopy::OutsideName(stem, now, 1000 + static_cast<int>(random() % 1000000000u));
}
constexpr int kCopyAttempts = 1100;

// Writes `bytes` to a new copy of the day named `stem` in `directory`, never over an existing file;
// its name.
std::string WriteCopy(const std::string& directory, const std::string& stem, const std::string& bytes) {
    const std::time_t now = std::time(nullptr);
    for (int attempt = 0;; ++attempt) {
        const std::string name = CopyName(stem, now, attempt);
        const std::string path = directory + "/" + name;
        FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (!fd.Valid()) {
            if (errno == EEXIST && attempt < kCopyAttempts)
                continue;
            Fail(errno, name);
        }
        TemporaryFileGuard guard(path);
        WriteAll(fd.Get(), bytes, path);
        if (::fsync(fd.Get()) != 0 || fd.Close() != 0)
            Fail(errno, path);
        guard.Commit();
        return name;
    }
}

} // namespace

DayFileStore::DayFileStore(std::string directory) : m_directory(std::move(directory)) {}

std::string DayFileStore::FullPath(const std::string& name) const {
    if (m_directory.empty())
        return name;
    if (m_directory.back() == '/')
        return m_directory + name;
    return m_directory + "/" + name;
}

bool DayFileStore::Exists(const std::string& name) const {
    struct stat st {};
    return ::lstat(FullPath(name).c_str(), &st) == 0;
}

std::string DayFileStore::Load(const std::string& name) const {
    const std::string path = FullPath(name);
    DiaryEntry entry = DiaryEntry::Open(m_directory, name);
    if (!entry.IsOpen())
        Refused(entry, name);
    while (::flock(entry.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            Fail(errno, name);
    }

    // The whole file, zero bytes included. Reading line pieces and cutting each at its first zero
    // byte would drop text, and the save at every close would then write the loss back to disk.
    std::string bytes = ReadAll(entry.fd(), static_cast<std::size_t>(entry.status().st_size), path);
    if (entry.Close() != 0)
        Fail(errno, path);
    return bytes;
}

namespace {

// Moves the file at `from` to a new copy name of the day `stem` in its own directory, never over
// another file; the copy's name.
std::string MoveToCopy(const std::string& from, const std::string& directory, const std::string& stem) {
    const std::time_t now = std::time(nullptr);
    for (int attempt = 0;; ++attempt) {
        const std::string name = CopyName(stem, now, attempt);
        const std::string to = directory + "/" + name;
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return name;
        if (errno == EEXIST && attempt < kCopyAttempts)
            continue;
        if (errno == EINVAL || errno == ENOSYS) { // a file system that cannot refuse to replace
            if (::link(from.c_str(), to.c_str()) == 0) {
                ::unlink(from.c_str());
                return name;
            }
            if (errno == EEXIST && attempt < kCopyAttempts)
                continue;
        }
        // The outside text stays where it is, under the temporary name, and the error names it:
        // removing it would lose text that exists nowhere else.
        Fail(errno, from.substr(from.rfind('/') + 1));
    }
}

// The save's rename when others may change the day file meanwhile: the new file and the old are
// exchanged, so the file the rename takes away can be looked at; one that is not the file read
// before (`before`) holds a change made during the save, and is kept as a copy instead of removed.
void ExchangeIntoPlace(const std::string& temporaryPath, const std::string& target,
                       const std::string& directory, const std::string& stem,
                       const std::optional<std::string>& before, const std::string& bytes,
                       const std::string& path, std::vector<std::string>& kept, TemporaryFileGuard& guard) {
    for (int attempt = 0;; ++attempt) {
        if (::renameat2(AT_FDCWD, temporaryPath.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            // The temporary name now holds what the day file held: never removed unread.
            guard.Commit();
            FileDescriptor taken(::open(temporaryPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
            bool known = false;
            if (taken.Valid()) {
                // Locked, so that another save's cleaning of temporary files leaves it alone.
                (void)::flock(taken.Get(), LOCK_EX | LOCK_NB);
                struct stat st {};
                if (::fstat(taken.Get(), &st) == 0 && S_ISREG(st.st_mode) &&
                    st.st_size <= DiaryEntry::kMaxBytes) {
                    try {
                        const std::string was =
                            ReadAll(taken.Get(), static_cast<std::size_t>(st.st_size), path);
                        known = (before && was == *before) || was == bytes;
                    } catch (const CFileException&) {
                    }
                }
            }
            if (known)
                ::unlink(temporaryPath.c_str());
            else
                kept.push_back(MoveToCopy(temporaryPath, directory, stem));
            return;
        }
        if (errno == ENOENT) { // nothing to exchange with: the day file is not there (any more)
            if (::renameat2(AT_FDCWD, temporaryPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
                return;
            if (errno == EEXIST && attempt < 100)
                continue; // one has appeared meanwhile
        }
        if (errno != EINVAL && errno != ENOSYS)
            Fail(errno, path);
        // A file system without exchange: the plain rename, right after the last look.
        if (::rename(temporaryPath.c_str(), target.c_str()) != 0)
            Fail(errno, path);
        return;
    }
}

// A save; with `shown`, one that keeps what others wrote (DayFileStore::SaveOver).
DayFileStore::GuardedSave SaveAt(const std::string& path, const std::string& name, const std::string& bytes,
                                 const std::optional<std::string>* shown, bool unseen = false) {
    DayFileStore::GuardedSave result;

    // A day file that is a symbolic link is replaced where the link points, so the link stays; but
    // only inside the diary folder: a link from a sync peer must not make a save write elsewhere.
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (!DiaryEntry::LinkStaysInside(DirectoryOfPath(path), name))
            Denied(name, EACCES);
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    bool exists = true;
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT)
            Fail(errno, name);
        exists = false;
    }
    FileDescriptor oldFile; // holds the lock on the old file until the new one is in place
    if (exists) {
        if (S_ISDIR(st.st_mode))
            Denied(name, EISDIR);
        if (!S_ISREG(st.st_mode) || IsReadOnly(st))
            Denied(name, EACCES);
        oldFile = OpenLocked(target, name, &st);
        if (shown && st.st_size > DiaryEntry::kMaxBytes)
            throw CFileException::TooLarge(name, static_cast<long long>(st.st_size));
    }

    const std::string::size_type slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string stem = StemOf(name);

    std::optional<std::string> current;
    if (shown) {
        if (exists)
            current = ReadAll(oldFile.Get(), static_cast<std::size_t>(st.st_size), target);
        if (current && *current == bytes)
            return result; // a rewrite would only make the file look newer to a sync tool
        if (unseen ? current.has_value() : current != *shown) {
            if (!unseen && bytes == shown->value_or(std::string())) {
                result.outsideWins = true;
                return result;
            }
            if (current)
                result.kept.push_back(WriteCopy(directory, stem, *current));
        }
    }

    RemoveStaleTemporaries(directory, base);
    auto [temporary, temporaryPath] = CreateTemporary(directory, base, name);
    TemporaryFileGuard guard(temporaryPath);
    WriteAll(temporary.Get(), bytes, path);
    if (exists) {
        // Ownership first: changing the owner clears set-id bits that the mode then restores.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
            (void)!::fchown(temporary.Get(), st.st_uid, st.st_gid); // only root may; others keep theirs
        if (::fchmod(temporary.Get(), st.st_mode & 07777) != 0)
            Fail(errno, path);
    }
    if (::fsync(temporary.Get()) != 0)
        Fail(errno, path);
    // The lock must outlive the checked close until the rename, or another save's cleaning could
    // take the file away: a duplicate descriptor keeps the same lock.
    FileDescriptor keepsLock(::dup(temporary.Get()));
    if (temporary.Close() != 0)
        Fail(errno, path);
    if (shown) {
        ExchangeIntoPlace(temporaryPath, target, directory, stem, current, bytes, path, result.kept, guard);
    } else if (::rename(temporaryPath.c_str(), target.c_str()) != 0) {
        Fail(errno, path);
    }
    guard.Commit();
    result.written = true;

    // The rename is durable only once the directory is on disk too.
    FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Valid() && ::fsync(dir.Get()) != 0 && errno != EINVAL)
        Fail(errno, path);
    return result;
}

} // namespace

void DayFileStore::Save(const std::string& name, const std::string& bytes) const {
    SaveAt(FullPath(name), name, bytes, nullptr);
}

DayFileStore::GuardedSave DayFileStore::SaveOver(const std::string& name, const std::string& bytes,
                                                 const std::optional<std::string>& shown) const {
    return SaveAt(FullPath(name), name, bytes, &shown);
}

DayFileStore::GuardedSave DayFileStore::SaveOverUnseen(const std::string& name,
                                                       const std::string& bytes) const {
    const std::optional<std::string> none;
    return SaveAt(FullPath(name), name, bytes, &none, true);
}

std::optional<std::string> DayFileStore::Peek(const std::string& name) const {
    return ReadSnapshot(m_directory, FullPath(name), name);
}

std::string DayFileStore::RemoveKeeping(const std::string& name,
                                        const std::optional<std::string>& shown) const {
    const std::string path = FullPath(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Remove(name);
        return std::string();
    }
    if (IsReadOnly(st))
        Denied(name, EACCES);
    FileDescriptor lock = OpenLocked(path, name, nullptr);
    // Taken out of the way first, and looked at where it went, so that a change arriving during
    // the removal is not lost either.
    const std::string stem = StemOf(name);
    auto [aside, asidePath] = CreateTemporary(m_directory.empty() ? "." : m_directory, name, name);
    TemporaryFileGuard guard(asidePath);
    if (::rename(path.c_str(), asidePath.c_str()) != 0)
        Fail(errno, name);
    guard.Commit();
    FileDescriptor taken(::open(asidePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    bool known = false;
    if (taken.Valid()) {
        (void)::flock(taken.Get(), LOCK_EX | LOCK_NB);
        if (::fstat(taken.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= DiaryEntry::kMaxBytes) {
            try {
                known = shown && ReadAll(taken.Get(), static_cast<std::size_t>(st.st_size), path) == *shown;
            } catch (const CFileException&) {
            }
        }
    }
    if (known) {
        ::unlink(asidePath.c_str());
        return std::string();
    }
    return MoveToCopy(asidePath, m_directory.empty() ? "." : m_directory, stem);
}

void DayFileStore::Remove(const std::string& name) const {
    const std::string path = FullPath(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        Fail(errno, name);
    if (S_ISDIR(st.st_mode))
        Denied(name, EISDIR);
    FileDescriptor lock;
    if (S_ISREG(st.st_mode)) {
        if (IsReadOnly(st))
            Denied(name, EACCES);
        lock = OpenLocked(path, name, nullptr);
    }
    if (::unlink(path.c_str()) != 0)
        Fail(errno, name);
}
