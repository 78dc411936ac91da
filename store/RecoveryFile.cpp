#include "RecoveryFile.h"

#include "DayKey.h"
#include "DiaryEntry.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kRecoveryMark = ".unsaved-";
constexpr const char* kKeptMark = ".kept-";
// The unsaved text is a diary's as much as a day file is, whoever else may read the folder.
constexpr mode_t kPrivateMode = 0600;
constexpr std::size_t kRandomLength = 6;
constexpr int kAnyYear = 2000; // a key names a real day when some century has it

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLowerAlnum(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z');
}

// <pid>-<six lower-case letters or digits>
bool IsInstanceId(const std::string& id) {
    const std::size_t dash = id.find('-');
    if (dash == std::string::npos || dash == 0 || id.size() - dash - 1 != kRandomLength) {
        return false;
    }
    return std::all_of(id.begin(), id.begin() + static_cast<std::ptrdiff_t>(dash), IsDigit) &&
           std::all_of(id.begin() + static_cast<std::ptrdiff_t>(dash) + 1, id.end(), IsLowerAlnum);
}

std::string Join(const std::string& directory, const std::string& name) {
    return directory.empty() || directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string TemporaryName(const std::string& instanceId) {
    return ".hiyomicho-" + instanceId + ".tmp";
}

bool WriteAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

enum class LockResult { Held, Busy, Failed };

// Opens (creating it) and locks the lock file at `path`. A lock file that another program removed
// between the open and the lock is not the one the name stands for any more: tried again.
LockResult LockAt(const std::string& path, int& fd) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, kPrivateMode);
        if (fd < 0) {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        }
        if (fd < 0) {
            return LockResult::Failed;
        }
        ::fchmod(fd, kPrivateMode); // the umask may have taken the owner's bits
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            fd = -1;
            return err == EWOULDBLOCK ? LockResult::Busy : LockResult::Failed;
        }
        struct stat own {};
        struct stat named {};
        if (::fstat(fd, &own) == 0 && ::stat(path.c_str(), &named) == 0 && own.st_ino == named.st_ino &&
            own.st_dev == named.st_dev) {
            return LockResult::Held;
        }
        ::close(fd);
        fd = -1;
    }
    return LockResult::Failed;
}

bool HasRecoveryOf(const std::string& directory, const std::string& instanceId) {
    const std::string suffix = kRecoveryMark + instanceId;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return true; // unknown: keep the lock file
    }
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// FNV-1a: no defence against a forger (who could write the day file itself), only a fingerprint.
std::uint64_t Fingerprint(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

// The base line of a lock file held open as `fd`; empty when it has none.
std::string ReadBaseLine(int fd) {
    char buffer[128];
    const ssize_t n = fd >= 0 ? ::pread(fd, buffer, sizeof buffer - 1, 0) : -1;
    if (n <= 0) {
        return {};
    }
    const std::string text(buffer, static_cast<std::size_t>(n));
    return text.substr(0, text.find('\n'));
}

} // namespace

RecoveryBase RecoveryBase::Of(const std::string& bytes) {
    return {bytes.size(), Fingerprint(bytes), true};
}

bool RecoveryBase::Matches(const std::optional<std::string>& bytes) const {
    const std::string& now = bytes ? *bytes : std::string();
    return known && now.size() == size && Fingerprint(now) == hash;
}

std::string RecoveryBase::Line(const std::string& dayKey) const {
    if (!known) {
        return {};
    }
    char line[64];
    std::snprintf(line, sizeof line, "%s %llu %016llx\n", dayKey.c_str(),
                  static_cast<unsigned long long>(size), static_cast<unsigned long long>(hash));
    return line;
}

RecoveryBase RecoveryBase::Parse(const std::string& line, const std::string& dayKey) {
    char key[8] = {};
    unsigned long long size = 0;
    unsigned long long hash = 0;
    char rest = 0;
    const std::string text = line.substr(0, line.find('\n'));
    if (std::sscanf(text.c_str(), "%6s %llu %16llx%c", key, &size, &hash, &rest) != 3 || dayKey != key) {
        return {};
    }
    return {size, hash, true};
}

namespace RecoveryName {

std::string Recovery(const std::string& dayKey, const std::string& instanceId) {
    return dayKey + kRecoveryMark + instanceId;
}

std::string Lock(const std::string& instanceId) {
    return ".hiyomicho-" + instanceId + ".lock";
}

std::string Kept(const std::string& dayKey, const std::string& instanceId) {
    return dayKey + kKeptMark + instanceId;
}

bool LooksLikeRecovery(const std::string& name) {
    return !name.empty() && name[0] != '.' && name.find(kRecoveryMark) != std::string::npos;
}

std::optional<Parts> Parse(const std::string& name) {
    const std::size_t mark = name.find(kRecoveryMark);
    if (mark != 6) {
        return std::nullopt;
    }
    Parts parts{name.substr(0, 6), name.substr(mark + std::char_traits<char>::length(kRecoveryMark))};
    int year = 0, month = 0, day = 0;
    if (!NearestDateOfDayKey(parts.dayKey, kAnyYear, year, month, day) || !IsInstanceId(parts.instanceId)) {
        return std::nullopt;
    }
    return parts;
}

std::string NewInstanceId() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::string id = std::to_string(::getpid()) + "-";
    for (std::size_t i = 0; i < kRandomLength; ++i) {
        id += kAlphabet[random() % (sizeof kAlphabet - 1)];
    }
    return id;
}

} // namespace RecoveryName

RecoveryFile::RecoveryFile(std::string directory, std::string instanceId)
    : m_directory(std::move(directory)), m_instanceId(std::move(instanceId)) {}

RecoveryFile::~RecoveryFile() {
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
    }
}

std::string RecoveryFile::Path(const std::string& name) const {
    return Join(m_directory, name);
}

bool RecoveryFile::HoldLock() {
    return m_lockFd >= 0 || LockAt(Path(RecoveryName::Lock(m_instanceId)), m_lockFd) == LockResult::Held;
}

void RecoveryFile::NoteBase(const std::string& dayKey, const RecoveryBase& base) {
    // A line cut short by a crash reads as unknown, which never matches: the safe side.
    const std::string line = base.Line(dayKey);
    if (::ftruncate(m_lockFd, 0) == 0 && !line.empty()) {
        (void)!::pwrite(m_lockFd, line.data(), line.size(), 0);
    }
}

bool RecoveryFile::Write(const std::string& dayKey, const std::string& bytes, const RecoveryBase& base) {
    if (dayKey.empty() || !HoldLock()) {
        return false;
    }
    NoteBase(dayKey, base);
    // One temporary name per program: only this program, holding its lock, ever writes it.
    const std::string temporary = Path(TemporaryName(m_instanceId));
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kPrivateMode);
    // The umask may take bits away (or a left temporary file have others): set, not asked for.
    const bool written =
        fd >= 0 && ::fchmod(fd, kPrivateMode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (fd < 0 || ::close(fd) != 0 || !written ||
        ::rename(temporary.c_str(), Path(RecoveryName::Recovery(dayKey, m_instanceId)).c_str()) != 0) {
        ::unlink(temporary.c_str());
        if (m_dayKey.empty()) {
            Remove(); // no recovery file: no lock file either (a full disk still has room for names)
        }
        return false;
    }
    PutInPlace(dayKey);
    return true;
}

void RecoveryFile::PutInPlace(const std::string& dayKey) {
    // The file of another day goes only once the new one is in place.
    if (!m_dayKey.empty() && m_dayKey != dayKey) {
        ::unlink(Path(RecoveryName::Recovery(m_dayKey, m_instanceId)).c_str());
    }
    m_dayKey = dayKey;
    SyncDirectory(m_directory);
}

void RecoveryFile::Remove() {
    if (!m_dayKey.empty()) {
        ::unlink(Path(RecoveryName::Recovery(m_dayKey, m_instanceId)).c_str());
        m_dayKey.clear();
    }
    if (m_lockFd >= 0) {
        ::unlink(Path(TemporaryName(m_instanceId)).c_str());
        ::unlink(Path(RecoveryName::Lock(m_instanceId)).c_str());
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

bool RecoveryFile::Adopt(const std::string& name, const std::string& dayKey, const RecoveryBase& base) {
    if (!HoldLock()) {
        return false;
    }
    NoteBase(dayKey, base);
    if (::rename(Path(name).c_str(), Path(RecoveryName::Recovery(dayKey, m_instanceId)).c_str()) != 0) {
        return false;
    }
    PutInPlace(dayKey);
    return true;
}

class OwnerLock {
public:
    OwnerLock(std::string directory, std::string instanceId, int fd)
        : m_directory(std::move(directory)), m_instanceId(std::move(instanceId)), m_fd(fd) {}
    ~OwnerLock() {
        // Its files handled, the ended program leaves nothing behind; unlinked while still locked,
        // so that no program can be holding a lock on the name that goes.
        if (m_fd >= 0 && !HasRecoveryOf(m_directory, m_instanceId)) {
            ::unlink(Join(m_directory, TemporaryName(m_instanceId)).c_str());
            ::unlink(Join(m_directory, RecoveryName::Lock(m_instanceId)).c_str());
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

private:
    std::string m_directory;
    std::string m_instanceId;
    int m_fd;
};

std::vector<LeftRecovery> FindLeftRecoveries(const std::string& directory) {
    std::vector<LeftRecovery> found;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return found;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (RecoveryName::LooksLikeRecovery(entry->d_name)) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);

    std::map<std::string, std::shared_ptr<OwnerLock>> owners; // null: that program still runs
    std::map<std::string, std::string> baseLines;
    for (const std::string& name : names) {
        LeftRecovery left;
        left.name = name;
        const std::optional<RecoveryName::Parts> parts = RecoveryName::Parse(name);
        if (parts) {
            left.dayKey = parts->dayKey;
            left.instanceId = parts->instanceId;
            auto owner = owners.find(parts->instanceId);
            if (owner == owners.end()) {
                int fd = -1;
                const std::string lockPath = Join(directory, RecoveryName::Lock(parts->instanceId));
                const LockResult locked = LockAt(lockPath, fd);
                struct stat st {};
                // A folder where no lock file can be made: a lock file that does not exist is held
                // by no one.
                const bool free = locked == LockResult::Held ||
                                  (locked == LockResult::Failed && ::lstat(lockPath.c_str(), &st) != 0);
                baseLines[parts->instanceId] = locked == LockResult::Held ? ReadBaseLine(fd) : std::string();
                owner = owners
                            .emplace(parts->instanceId,
                                     free ? std::make_shared<OwnerLock>(directory, parts->instanceId, fd)
                                          : nullptr)
                            .first;
            }
            if (owner->second == nullptr) {
                continue;
            }
            left.ownerLock = owner->second;
            left.base = RecoveryBase::Parse(baseLines[parts->instanceId], parts->dayKey);
        }
        struct stat st {};
        if (::lstat(Join(directory, name).c_str(), &st) != 0) {
            continue; // gone meanwhile: its program ended cleanly
        }
        if (st.st_uid != ::geteuid()) {
            continue; // another user's file is never offered as this person's text
        }
        left.modified = st.st_mtime;
        if (!parts) {
            left.problem = LeftRecovery::Problem::BadName;
        } else if (!S_ISREG(st.st_mode)) {
            left.problem = LeftRecovery::Problem::NotAFile;
        } else if (!ReadLeftRecovery(directory, left)) {
            left.problem = LeftRecovery::Problem::Unreadable;
        }
        found.push_back(std::move(left));
    }
    std::stable_sort(found.begin(), found.end(), [](const LeftRecovery& a, const LeftRecovery& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.name < b.name;
    });
    return found;
}

std::optional<std::string> ReadLeftRecovery(const std::string& directory, const LeftRecovery& left) {
    const int fd = ::open(Join(directory, left.name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> bytes;
    // No larger than a day file may be: a sync peer can leave a sparse terabyte under such a name.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= DiaryEntry::kMaxBytes) {
        bytes.emplace();
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                bytes.reset();
                break;
            }
            if (n == 0) {
                break;
            }
            bytes->append(buffer, static_cast<std::size_t>(n));
            if (bytes->size() > static_cast<std::size_t>(DiaryEntry::kMaxBytes)) {
                bytes.reset(); // grew meanwhile
                break;
            }
        }
    }
    ::close(fd);
    return bytes;
}

namespace {

// Copies the file `from` to a new file `to`, never over an existing one; errno tells why not.
bool CopyToNew(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0) {
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        errno = err;
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
        if (!ok) {
            break;
        }
    }
    ok = ok && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        ::unlink(to.c_str());
        errno = EIO;
    }
    return ok;
}

} // namespace

std::string KeepLeftRecovery(const std::string& directory, const LeftRecovery& left,
                             const std::string& keepIn) {
    const std::string& target = keepIn.empty() ? directory : keepIn;
    const std::string from = Join(directory, left.name);
    for (int n = 0; n < 100; ++n) {
        std::string name = RecoveryName::Kept(left.dayKey, left.instanceId);
        if (n > 0) {
            name += "-" + std::to_string(n);
        }
        const std::string to = Join(target, name);
        // Never over an existing file: an earlier kept text of the same name stays.
        int done = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (done != 0 && errno == EINVAL) {
            done = ::link(from.c_str(), to.c_str());
            if (done == 0) {
                ::unlink(from.c_str());
            }
        }
        if (done != 0 && errno == EXDEV) { // the kept text goes to another file system
            done = CopyToNew(from, to) ? 0 : -1;
            if (done == 0) {
                ::unlink(from.c_str());
            }
        }
        if (done == 0) {
            // A recovery file left by an older program may be open to others; the text is as private.
            ::chmod(to.c_str(), kPrivateMode);
            SyncDirectory(target);
            return name;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}
