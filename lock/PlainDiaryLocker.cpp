/*
 * Turns a plain diary folder into a gocryptfs cipher folder under the same name. Lock checks the
 * password and that the folder holds only regular files. It then creates a staging folder beside
 * the diary and initialises the engine there. It reads the master key, mounts the staging folder,
 * and copies each file in with its mode. Each copy is read back through the mount and compared
 * before unmounting. Only after every check passes do two renames swap the folders and the plain
 * files get unlinked. ReadAll and WriteNew keep errno across close, so Why can report the failing
 * call.
 */
#include "PlainDiaryLocker.h"

#include "EngineRun.h"
#include "GocryptfsMount.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Reads errno at the moment of the call, so it must come before any other call that could change
// errno.
std::string Why(const std::string& what, const std::string& path) {
    return what + " (" + std::strerror(errno) + "): " + path;
}

// Loops until read returns 0 (end of file) or fails with anything but EINTR, so true means the
// whole file was read. O_NOFOLLOW makes the open fail when the path is a symbolic link.
bool ReadAll(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    bytes.clear();
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return n == 0;
}

// O_EXCL makes the call fail if the file already exists, so nothing is overwritten. Only the
// permission bits of mode are used. Short writes are resumed from `done`, and the fsync and close
// must both succeed for a true result.
bool WriteNew(const std::string& path, const std::string& bytes, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write that returns 0 counts as a failure, so the loop cannot spin without making
        // progress.
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    const int saved = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok && errno == 0) {
        errno = saved;
    }
    return ok;
}

// The master key as the engine writes it: groups of eight hexadecimal digits joined by dashes.
std::string Grouped(const std::string& output) {
    // Every non-hex character, such as dashes, spaces or newlines, is dropped first; any digit
    // count other than 64 gives an empty key.
    std::string hex;
    for (const char c : output) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            hex += c;
        }
    }
    if (hex.size() != 64) {
        return {};
    }
    std::string grouped;
    // i takes 0, 8, …, 56: eight groups of eight joined by seven dashes, 71 characters in all.
    for (std::size_t i = 0; i < hex.size(); i += 8) {
        grouped += (i == 0 ? "" : "-") + hex.substr(i, 8);
    }
    return grouped;
}

// Removes a staging cipher folder (cipher files only, never mounted here).
void RemoveStaging(const std::string& staging) {
    // The error_code overload reports failure instead of throwing, and the result is not looked
    // at.
    std::error_code ec;
    std::filesystem::remove_all(staging, ec);
}

} // namespace

namespace PlainDiaryLocker {

Result Lock(const std::string& diaryFolder, const std::string& password) {
    std::string folder = diaryFolder;
    // Trailing slashes are trimmed so that the ".locking-" and ".plain-" names below sit beside
    // the folder, not inside it; "diary/" would otherwise give "diary/.locking-…". A lone "/" is
    // kept.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (password.empty() || password.find_first_of(std::string("\n\0", 2)) != std::string::npos) {
        return {false, "このパスワードは使えません。", {}};
    }
    if (GocryptfsMount::IsCipherFolder(folder)) {
        return {false, "この日記にはもう鍵がかかっています。", {}};
    }
    // The files to carry over, all of them regular files.
    std::vector<std::pair<std::string, mode_t>> files;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return {false, Why("日記のフォルダーを読めません", folder), {}};
    }
    std::string odd;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st {};
        // lstat does not follow links, so a symbolic link, a subfolder or an entry that cannot be
        // examined counts as odd. Only the last odd name is kept and reported after the whole
        // listing.
        if (::lstat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            odd = name;
            continue;
        }
        files.emplace_back(name, st.st_mode);
    }
    ::closedir(dir);
    if (!odd.empty()) {
        return {false,
                "日記のフォルダーにファイル以外のものがあります: " + odd + "\n鍵をかける前に移してください。",
                {}};
    }

    // mkdtemp fills in the Xs and creates the folder in the diary's parent, so the later rename
    // into place stays within one folder.
    std::string staging = folder + ".locking-XXXXXX";
    if (::mkdtemp(staging.data()) == nullptr) {
        return {false, Why("鍵をかけた日記を作るフォルダーを作れません", folder + ".locking-…"), {}};
    }
    // The password goes to the engine's standard input with a trailing newline. kEngineNotFound is
    // told apart so the message can say how to install the engine.
    const int init =
        RunEngine({"gocryptfs", "-init", "-q", "-nosyslog", "--", staging}, password + "\n", 120s);
    if (init != 0) {
        RemoveStaging(staging);
        return {false,
                init == kEngineNotFound
                    ? "gocryptfs がありません。入れてください: sudo apt install gocryptfs fuse3"
                    : "gocryptfs が鍵をかけた日記を作れませんでした (終了状態 " + std::to_string(init) + ")",
                {}};
    }
    std::string keyOutput;
    // The key is dumped from the staged config with the same password, and its status is not
    // checked. An output that Grouped cannot use leaves masterKey empty. The raw output is zeroed
    // right after.
    RunEngine({"gocryptfs-xray", "-dumpmasterkey", staging + "/gocryptfs.conf"}, password + "\n", 120s,
              &keyOutput);
    const std::string masterKey = Grouped(keyOutput);
    std::fill(keyOutput.begin(), keyOutput.end(), '\0');

    std::string error;
    // On an empty result, MountPointFor has put the reason in error.
    const std::string mountPoint = GocryptfsMount::MountPointFor(staging, error);
    if (mountPoint.empty()) {
        RemoveStaging(staging);
        return {false, error, {}};
    }
    std::string failure;
    {
        // The mount object lives only in this block, so it is gone before the staging folder is
        // removed or renamed.
        GocryptfsMount mount(staging, mountPoint);
        const GocryptfsMount::Result mounted = mount.Mount(password);
        if (mounted.outcome != GocryptfsMount::Outcome::Mounted) {
            failure = mounted.message.empty() ? "鍵をかけた日記を開けませんでした。" : mounted.message;
        }
        // The loop stops at the first failure. Each file is read from the plain folder, created in
        // the mount with its old mode, read back and compared byte for byte. Both buffers are
        // zeroed on every pass, whatever happened.
        for (std::size_t i = 0; failure.empty() && i < files.size(); ++i) {
            const auto& [name, mode] = files[i];
            std::string original;
            std::string copy;
            if (!ReadAll(folder + "/" + name, original)) {
                failure = Why("ファイルを読めません", folder + "/" + name);
            } else if (!WriteNew(mountPoint + "/" + name, original, mode)) {
                failure = Why("鍵をかけた日記に書き込めません", name);
            } else if (!ReadAll(mountPoint + "/" + name, copy) || copy != original) {
                failure = "鍵をかけた日記の " + name + " が元のファイルと違います。";
            }
            std::fill(original.begin(), original.end(), '\0');
            std::fill(copy.begin(), copy.end(), '\0');
        }
        // An unmount failure becomes the reported failure only when nothing failed earlier, so the
        // first cause is the one shown.
        if (mount.Mounted() && !mount.Unmount() && failure.empty()) {
            failure = "鍵をかけた日記のマウントを外せません: " + mountPoint;
        }
    }
    if (!failure.empty()) {
        // Nothing has touched the plain folder yet, so removing the staging folder undoes the
        // whole attempt.
        RemoveStaging(staging);
        return {false, failure + "\n日記は元のままです。", {}};
    }

    // Two renames in one folder: the plain diary steps aside, the cipher folder takes its name.
    std::string aside = folder + ".plain-XXXXXX";
    // mkdtemp reserves a unique empty directory. rename of a directory may replace an empty
    // directory, so the diary takes that placeholder's place.
    if (::mkdtemp(aside.data()) == nullptr || ::rename(folder.c_str(), aside.c_str()) != 0) {
        // The message is built before rmdir and RemoveStaging can change errno. When mkdtemp
        // itself failed, rmdir on the template name simply fails.
        const std::string why = Why("日記のフォルダーの名前を変えられません", folder);
        ::rmdir(aside.c_str());
        RemoveStaging(staging);
        return {false, why + "\n日記は元のままです。", {}};
    }
    // The staging folder takes the freed name. If that fails, the plain diary is renamed back
    // first, so the folder name again holds the original files.
    if (::rename(staging.c_str(), folder.c_str()) != 0) {
        const std::string why = Why("鍵をかけた日記を置けません", folder);
        ::rename(aside.c_str(), folder.c_str());
        RemoveStaging(staging);
        return {false, why + "\n日記は元のままです。", {}};
    }
    ::chmod(folder.c_str(), 0700);
    // Only now, with every day verified inside the locked diary, do the plain files go.
    std::string left;
    // A file that cannot be unlinked, or an aside folder that cannot be removed, does not undo the
    // lock. The folder's path is reported for removal by hand.
    for (const auto& [name, mode] : files) {
        if (::unlink((aside + "/" + name).c_str()) != 0) {
            left = aside;
        }
    }
    if (::rmdir(aside.c_str()) != 0) {
        left = aside;
    }
    // The result is locked even when files were left; masterKey may be empty, as noted at the
    // dump.
    Result result{true, {}, masterKey};
    if (!left.empty()) {
        result.message = "鍵はかかりましたが、元のファイルが残っています。消してください: " + left;
    }
    return result;
}

} // namespace PlainDiaryLocker
