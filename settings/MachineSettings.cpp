/*
 * Chooses where a diary's settings file lives and prepares it: Path builds the location from
 * XDG_CONFIG_HOME or HOME, and Prepare makes its folders, then copies an older file from the diary
 * folder only when none exists yet.
 */
#include "MachineSettings.h"

#include "AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kFileName = "hiyomicho.ini";
// The settings file's own limit: anything bigger is not one of ours.
constexpr off_t kMaxSettingsBytes = 1 << 20;

} // namespace

namespace MachineSettings {

bool MakeFolders(const std::string& path) {
    for (std::string::size_type at = 0; at != std::string::npos;) {
        // For "/a/b" the parts are "/a" then "/a/b"; the final npos makes the last part the whole
        // path.
        at = path.find('/', at + 1);
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/hiyomicho/" + kFileName;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return {};
    }
    return std::string(home) + "/.config/hiyomicho/" + kFileName;
}

bool Prepare(const std::string& settingsFile, const std::string& diaryFolder) {
    // A path without a slash keeps its whole name as the folder; "/x" gives an empty folder and
    // fails.
    const std::string folder = settingsFile.substr(0, settingsFile.find_last_of('/'));
    if (folder.empty() || !MakeFolders(folder)) {
        return false;
    }
    struct stat st {};
    // Any existing entry, or an lstat error other than ENOENT, is left alone.
    if (::lstat(settingsFile.c_str(), &st) == 0 || errno != ENOENT) {
        return true;
    }
    // Only a plain file of the diary's own: a link could point anywhere, and a sync peer chose it.
    const std::string old = diaryFolder + "/" + kFileName;
    if (::lstat(old.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSettingsBytes) {
        return true;
    }
    std::string bytes;
    if (ReadWholeFile(old, bytes) == FileReadResult::Read) {
        // A failed read or copy still returns true.
        ReplaceFileAtomically(settingsFile, bytes);
    }
    return true;
}

} // namespace MachineSettings
