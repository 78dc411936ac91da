/*
 * Finds a private mount point for a gocryptfs cipher folder, clears a mount that an earlier run
 * left there, mounts the folder by running the engine with the password piped in, and unmounts it
 * again. State is held in m_mounted and m_takenOver. Mount sets m_mounted on success,
 * ClearLeftover sets both when it adopts a live mount, and Unmount (also run by the destructor)
 * clears m_mounted once the mount is gone. Whether something is mounted is judged by the mount
 * table at the mount point, not by a tool's exit status alone. ClearLeftover runs before Mount,
 * and Mount is skipped when the leftover was taken over.
 */
#include "GocryptfsMount.h"

#include "EngineRun.h"
#include "MountTable.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// gocryptfs's own exit statuses.
constexpr int kWrongPassword = 12;
constexpr int kMountPointNotEmpty = 10;
constexpr int kConfigUnreadable = 23;
// RunEngine gives this status when a program could not be started, which separates a missing
// gocryptfs or fusermount from the engine's own failures.
constexpr int kNotFound = kEngineNotFound;

// Each byte is folded in with an xor and then a multiply, wrapping modulo 2^64. The same canonical
// path always gives the same value, so one cipher folder keeps one mount point across runs.
std::uint64_t Hash(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Resolves symlinks and relative parts through realpath, which allocates the result, so it must be
// freed. When realpath fails, for instance because the path does not exist, the path is returned
// as given.
std::string Canonical(const std::string& path) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        std::string canonical = resolved;
        std::free(resolved);
        return canonical;
    }
    return path;
}

// lstat refuses a symlink at the path instead of following it. The folder passes only when it is a
// directory owned by the effective user with no group or other permission bits: mode 0700 passes,
// 0750 fails.
bool IsOwnClosedFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// A folder that cannot be opened counts as not empty, so ClearLeftover refuses it instead of
// mounting over it.
bool IsEmptyFolder(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool empty = true;
    // Stops at the first name other than . and .., so a large folder is not read to its end.
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

} // namespace

bool GocryptfsMount::IsCipherFolder(const std::string& folder) {
    struct stat st {};
    // lstat keeps a symlink named gocryptfs.conf from counting as the config file.
    return ::lstat((folder + "/gocryptfs.conf").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string GocryptfsMount::MountPointFor(const std::string& cipherFolder, std::string& error) {
    std::string runtime;
    const char* variable = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute value is used. An unset or relative variable falls back to /run/user/UID,
    // for example /run/user/1000.
    if (variable != nullptr && variable[0] == '/') {
        runtime = variable;
    } else {
        runtime = "/run/user/" + std::to_string(::geteuid());
    }
    if (!IsOwnClosedFolder(runtime)) {
        error = "鍵のかかった日記を開く場所がありません: " + runtime +
                " (XDG_RUNTIME_DIR: ログイン中だけある, 本人だけのフォルダー)";
        return {};
    }
    const std::string place = runtime + "/hiyomicho";
    // EEXIST is accepted because the folder stays between runs. Whether an existing folder is the
    // user's own is checked right after.
    if (::mkdir(place.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "フォルダーを作れません (" + std::string(std::strerror(errno)) + "): " + place;
        return {};
    }
    if (!IsOwnClosedFolder(place)) {
        error = "他の人も入れるフォルダーには日記を開きません: " + place;
        return {};
    }
    const std::string canonical = Canonical(cipherFolder);
    std::string name;
    // Only the last path component names the mount point, and bytes other than letters, digits,
    // '-', '_' and '.' become '_': "my diary" gives "my_diary", and each byte of a multi-byte
    // UTF-8 name becomes one '_'.
    for (const char c : canonical.substr(canonical.rfind('/') + 1)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        name += plain ? c : '_';
    }
    // An empty, overlong or dot-led name (which would also cover "." and "..") falls back to
    // "diary". The hash suffix comes from the full canonical path, not from this name.
    if (name.empty() || name.size() > 64 || name[0] == '.') {
        name = "diary";
    }
    // The buffer holds 16 hex digits plus the terminating zero. %016llx pads with zeros, so the
    // suffix is always 16 characters long.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Hash(canonical)));
    return place + "/" + name + "-" + hash;
}

// The cipher folder is canonicalised once here so that ClearLeftover can compare it with a
// resolved mount table source. The mount point is kept as given and is compared with the mount
// table text exactly.
GocryptfsMount::GocryptfsMount(std::string cipherFolder, std::string mountPoint, std::string engine)
    : m_cipherFolder(Canonical(cipherFolder)), m_mountPoint(std::move(mountPoint)),
      m_engine(std::move(engine)) {}

GocryptfsMount::~GocryptfsMount() {
    if (m_mounted) {
        Unmount();
    }
}

// "--" ends option parsing, so a cipher folder path that starts with '-' is not read as a flag.
std::vector<std::string> GocryptfsMount::MountArguments() const {
    // -nosyslog: nothing of the engine's goes to the system log. The password comes from
    // standard input, which is not a terminal.
    return {m_engine, "-q", "-nosyslog", "--", m_cipherFolder, m_mountPoint};
}

bool GocryptfsMount::IsMountedHere() const {
    return MountTable::At(m_mountPoint).has_value();
}

// fusermount is tried only when fusermount3 could not be started. Success is judged by the mount
// table, so a tool that fails after the mount has already vanished still counts as done. For root,
// umount is tried after the tools. Lazy mode (-uz or -l) detaches the mount even while it is busy.
bool GocryptfsMount::TryUnmount(bool lazy) const {
    for (const char* tool : {"fusermount3", "fusermount"}) {
        const int status = RunEngine({tool, lazy ? "-uz" : "-u", "--", m_mountPoint}, {}, 30s);
        if (status == 0 || !IsMountedHere()) {
            return !IsMountedHere();
        }
        if (status != kNotFound) {
            break;
        }
    }
    if (::geteuid() == 0) {
        RunEngine(lazy ? std::vector<std::string>{"umount", "-l", m_mountPoint}
                       : std::vector<std::string>{"umount", m_mountPoint},
                  {}, 30s);
    }
    return !IsMountedHere();
}

GocryptfsMount::Leftover GocryptfsMount::ClearLeftover(std::string& error) {
    if (const std::optional<MountTable::Entry> entry = MountTable::At(m_mountPoint)) {
        // Another filesystem or source at this place is refused, never unmounted.
        if (entry->fsType != "fuse.gocryptfs" || Canonical(entry->source) != m_cipherFolder) {
            error = "日記を開く場所に別のものがマウントされています: " + m_mountPoint;
            return Leftover::Failed;
        }
        // When a plain unmount fails but stat of the mount point still works, the mount is live
        // and is adopted. m_takenOver then makes Unmount try only once. A failing stat, such as
        // ENOTCONN from a dead engine, leads to a lazy unmount instead.
        if (!TryUnmount(false)) {
            struct stat st {};
            if (::stat(m_mountPoint.c_str(), &st) == 0) {
                // In use, and alive: another program of ours runs on this diary.
                m_mounted = true;
                m_takenOver = true;
                return Leftover::TakenOver;
            }
            // The engine died under it: nothing can be using it any more.
            if (!TryUnmount(true)) {
                error = "前に開いた日記のマウントを外せません: " + m_mountPoint;
                return Leftover::Failed;
            }
        }
    }
    struct stat st {};
    // lstat counts a symlink at the place as something there without following it. A missing place
    // passes, because Mount creates it.
    if (::lstat(m_mountPoint.c_str(), &st) == 0 && (!S_ISDIR(st.st_mode) || !IsEmptyFolder(m_mountPoint))) {
        // Never removed: whatever is there is not ours to judge.
        error = "日記を開く場所が空ではありません: " + m_mountPoint;
        return Leftover::Failed;
    }
    return Leftover::None;
}

GocryptfsMount::Result GocryptfsMount::Mount(const std::string& password) {
    // A newline would end the piped password line early, and a zero byte cannot pass, so such a
    // password is reported as wrong without running the engine. The two-argument string keeps the
    // zero byte, which a plain literal would drop.
    if (password.find_first_of(std::string("\n\0", 2)) != std::string::npos) {
        return {Outcome::WrongPassword, {}};
    }
    // Checked first so that a missing FUSE device gets its own message instead of an engine
    // status.
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        return {Outcome::Failed,
                "FUSE が使えません (/dev/fuse)。fuse3 を入れてください: sudo apt install fuse3"};
    }
    // An existing place is accepted, since ClearLeftover has already refused one that is not an
    // empty folder.
    if (::mkdir(m_mountPoint.c_str(), 0700) != 0 && errno != EEXIST) {
        return {Outcome::Failed,
                "フォルダーを作れません (" + std::string(std::strerror(errno)) + "): " + m_mountPoint};
    }
    // The password and its newline go only through the engine's standard input. After 120 s the
    // engine is killed, RunEngine gives -1, and that falls to the default message.
    const int status = RunEngine(MountArguments(), password + "\n", 120s);
    // Status 0 is not enough on its own: the mount must also appear in the mount table.
    if (status == 0 && IsMountedHere()) {
        m_mounted = true;
        return {Outcome::Mounted, {}};
    }
    ::rmdir(m_mountPoint.c_str());
    switch (status) {
    case kWrongPassword:
        return {Outcome::WrongPassword, {}};
    case kNotFound:
        return {Outcome::Failed, "gocryptfs がありません。入れてください: sudo apt install gocryptfs"};
    case kMountPointNotEmpty:
        return {Outcome::Failed, "日記を開く場所が空ではありません: " + m_mountPoint};
    case kConfigUnreadable:
        return {Outcome::Failed, "鍵の設定ファイルを読めません: " + m_cipherFolder + "/gocryptfs.conf"};
    default:
        return {Outcome::Failed, "gocryptfs が日記を開けませんでした (終了状態 " + std::to_string(status) +
                                     "): " + m_cipherFolder};
    }
}

bool GocryptfsMount::Unmount() {
    if (!m_mounted) {
        return true;
    }
    bool gone = false;
    // Files just closed may keep the mount busy for a moment; a mount taken over is busy while the
    // program that made it runs, and that one unmounts it.
    for (int attempt = 0; attempt < (m_takenOver ? 1 : 25) && !gone; ++attempt) {
        gone = TryUnmount(false);
        if (!gone) {
            struct stat st {};
            if (::stat(m_mountPoint.c_str(), &st) != 0 && errno == ENOTCONN) {
                gone = TryUnmount(true);
                break;
            }
            std::this_thread::sleep_for(200ms);
        }
    }
    // m_mounted stays true when the mount remains, so a later call, such as the destructor's,
    // tries again.
    m_mounted = !gone;
    if (gone) {
        ::rmdir(m_mountPoint.c_str());
    }
    return gone;
}
