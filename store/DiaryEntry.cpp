/*
 * Opens one entry of the diary folder for reading, once its name, any link target, its type and
 * its size have passed. Open does every check and returns an entry that is open only when its
 * refusal is None; any other refusal, with the error and status, tells why. ReadAll and ReadAt
 * read through the opened descriptor, and ReadAll can still turn an entry into TooLarge or Failed.
 * Why turns a refusal and a status into the words shown for a skipped entry.
 */
#include "DiaryEntry.h"

#include "LargeBuffer.h"

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// O_NOFOLLOW makes the open fail with ELOOP when a link has taken the file's place. O_NONBLOCK
// keeps the open from waiting when a FIFO has taken it.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;

// Empty when realpath fails, for example when a link's target does not exist; callers treat empty
// as "nowhere".
std::string Canonical(const std::string& path) {
    std::string canonical;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        canonical = resolved;
        std::free(resolved);
    }
    return canonical;
}

// "d" and "a.txt" give "d/a.txt", as does "d/"; an empty directory gives "a.txt", a name relative
// to the working directory.
std::string Join(const std::string& directory, const std::string& name) {
    if (directory.empty())
        return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

} // namespace

DiaryEntry::DiaryEntry(DiaryEntry&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_refusal(other.m_refusal), m_error(other.m_error),
      m_maxBytes(other.m_maxBytes), m_status(other.m_status) {}

// Swapping the descriptors hands this entry's old one to `other`, whose destructor then closes it;
// nothing leaks and nothing is closed twice.
DiaryEntry& DiaryEntry::operator=(DiaryEntry&& other) noexcept {
    std::swap(m_fd, other.m_fd);
    m_refusal = other.m_refusal;
    m_error = other.m_error;
    m_maxBytes = other.m_maxBytes;
    m_status = other.m_status;
    return *this;
}

DiaryEntry::~DiaryEntry() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int DiaryEntry::Close() {
    const int fd = std::exchange(m_fd, -1);
    return fd >= 0 ? ::close(fd) : 0;
}

bool DiaryEntry::LinkStaysInside(const std::string& directory, const std::string& name) {
    const std::string folder = Canonical(directory.empty() ? "." : directory);
    const std::string target = Canonical(Join(directory, name));
    if (folder.empty() || target.empty())
        return false; // a link that leads nowhere has no place to judge
    // With folder "/home/d" the prefix is "/home/d/", so "/home/dx/a" does not pass. The target
    // must be longer than the prefix, so a link to the folder itself is refused. The root keeps
    // "/" rather than "//".
    const std::string prefix = folder == "/" ? folder : folder + "/";
    return target.size() > prefix.size() && target.compare(0, prefix.size(), prefix) == 0;
}

DiaryEntry DiaryEntry::Open(const std::string& directory, const std::string& name, std::int64_t maxBytes) {
    DiaryEntry entry;
    entry.m_maxBytes = maxBytes;
    // One name only, so the path built below cannot leave the folder through a separator or a
    // parent entry.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        entry.m_refusal = Refusal::NotAFile;
        return entry;
    }
    std::string path = Join(directory, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        entry.m_error = errno;
        entry.m_refusal = errno == ENOENT ? Refusal::Missing : Refusal::Failed;
        return entry;
    }
    if (S_ISLNK(st.st_mode)) {
        if (!LinkStaysInside(directory, name)) {
            entry.m_refusal = Refusal::LinkOutside;
            entry.m_status = st;
            return entry;
        }
        // The resolved path holds no links, so the O_NOFOLLOW open below fails only if a link
        // replaces the target after this look.
        path = Canonical(path); // the target itself, opened without following anything further
        if (::lstat(path.c_str(), &st) != 0) {
            entry.m_error = errno;
            entry.m_refusal = Refusal::Failed;
            return entry;
        }
    }
    // Looked at before opening: opening a socket fails, and opening a device may do something.
    if (!S_ISREG(st.st_mode)) {
        entry.m_status = st;
        entry.m_error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        entry.m_refusal = Refusal::NotAFile;
        return entry;
    }
    entry.m_fd = ::open(path.c_str(), kReadFlags);
    if (entry.m_fd < 0) {
        entry.m_error = errno;
        // A link put in the place of the file after the look above.
        entry.m_refusal = errno == ELOOP    ? Refusal::LinkOutside
                          : errno == ENOENT ? Refusal::Missing
                                            : Refusal::Failed;
        return entry;
    }
    // The entry may have been replaced between the lstat and the open, so the type and size are
    // judged again on what was actually opened.
    if (::fstat(entry.m_fd, &entry.m_status) != 0) {
        entry.m_error = errno;
        entry.m_refusal = Refusal::Failed;
        entry.Close();
        return entry;
    }
    if (!S_ISREG(entry.m_status.st_mode)) {
        entry.m_error = S_ISDIR(entry.m_status.st_mode) ? EISDIR : EACCES;
        entry.m_refusal = Refusal::NotAFile;
        entry.Close();
        return entry;
    }
    if (entry.m_status.st_size > maxBytes) {
        entry.m_refusal = Refusal::TooLarge;
        entry.Close();
        return entry;
    }
    entry.m_refusal = Refusal::None;
    return entry;
}

// pread leaves the file position as it is. A read of zero bytes before `length` means the file is
// shorter, and the call gives false.
bool DiaryEntry::ReadAt(std::size_t offset, std::size_t length, std::string& bytes) {
    bytes.assign(length, '\0');
    for (std::size_t got = 0; got < length;) {
        const ssize_t n = ::pread(m_fd, bytes.data() + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            bytes.clear();
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool DiaryEntry::ReadAll(std::string& bytes) {
    bytes.clear();
    if (m_fd < 0)
        return false;
    const auto limit = static_cast<std::size_t>(m_maxBytes);
    // One byte more than the size, to see the end at once (or a file that grew meanwhile).
    ResizeForOverwrite(bytes, std::min(static_cast<std::size_t>(m_status.st_size), limit) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > limit) {
                // Why reports this count, the bytes actually seen, rather than the size measured
                // at open.
                m_status.st_size = static_cast<off_t>(got);
                m_refusal = Refusal::TooLarge;
                bytes.clear();
                bytes.shrink_to_fit();
                return false;
            }
            bytes.resize(std::min(bytes.size() * 2, limit + 1));
        }
        const ssize_t n = ::read(m_fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            m_refusal = Refusal::Failed;
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

std::string DiaryEntry::Why(Refusal refusal, const struct stat& status) {
    switch (refusal) {
    case Refusal::None:
        return {};
    case Refusal::Missing:
        return "ありません";
    case Refusal::LinkOutside:
        return "日記のフォルダーの外を指すリンクです";
    case Refusal::NotAFile:
        return S_ISDIR(status.st_mode) ? "フォルダーです" : "ふつうのファイルではありません";
    case Refusal::TooLarge:
        return "大きすぎます (" + std::to_string(static_cast<long long>(status.st_size)) + " byte)";
    // Failed, and any value not named here, falls through to the generic words below.
    case Refusal::Failed:
        break;
    }
    return "読めません";
}
