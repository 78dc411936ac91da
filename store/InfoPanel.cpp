#include "InfoPanel.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

bool EndsWithTxtAnyCase(const char* name, std::size_t length) {
    if (length < 4)
        return false;
    const char* e = name + length - 4;
    return e[0] == '.' && (e[1] | 0x20) == 't' && (e[2] | 0x20) == 'x' && (e[3] | 0x20) == 't';
}

// Whether an entry counts as a directory, looking further only when the listing does not say: a
// link to a directory is a directory, a link that leads nowhere is an entry like a file.
bool IsDirectoryEntry(int dirFd, const dirent& entry) {
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return false;
    struct stat st {};
    if (::fstatat(dirFd, entry.d_name, &st, 0) == 0)
        return S_ISDIR(st.st_mode);
    return false;
}

} // namespace

namespace InfoPanel {

std::string SizeLabel(std::size_t sizeInBytes) {
    return "ファイルサイズ： " + std::to_string(sizeInBytes) + " byte";
}

std::string CountLabel(std::size_t count) {
    return "日記数： " + std::to_string(count) + " file";
}

std::size_t CountDayFiles(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return 0;
    const int dirFd = ::dirfd(dir);
    std::size_t count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::size_t length = std::strlen(entry->d_name);
        if (!EndsWithTxtAnyCase(entry->d_name, length))
            continue;
        if (length == 10 && std::memcmp(entry->d_name, "readme.txt", 10) == 0)
            continue;
        if (IsDirectoryEntry(dirFd, *entry))
            continue;
        ++count;
    }
    ::closedir(dir);
    return count;
}

} // namespace InfoPanel
