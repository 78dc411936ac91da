#include "DayTextCache.h"

#include "DayKeyDate.h"
#include "TextCodec.h"
#include "TextFolding.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

DayTextCache::Stamp StampOf(const struct stat& st) {
    DayTextCache::Stamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.changed = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    return stamp;
}

// Reads the whole file; false when it cannot be opened or read, or is not a regular file.
bool ReadDayFile(int dirFd, const char* name, std::string& bytes, struct stat& st) {
    // Non-blocking: a FIFO named like a day file must not hang the search.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        // One byte more than the size, to see a file that grew meanwhile through to its end.
        bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t filled = 0;
        for (;;) {
            if (filled == bytes.size())
                bytes.resize(bytes.size() * 2);
            const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
        bytes.resize(filled);
    }
    ::close(fd);
    return ok;
}

void Load(int dirFd, DayTextCache::Day& day, const char* name) {
    struct stat st {};
    day.bytes.clear();
    day.folded.clear();
    day.readable = ReadDayFile(dirFd, name, day.bytes, st);
    day.stamp = day.readable ? StampOf(st) : DayTextCache::Stamp{};
    if (!day.readable) {
        // Remembered as it stands now, so that an unreadable entry is not tried at every keystroke.
        if (::fstatat(dirFd, name, &st, 0) == 0)
            day.stamp = StampOf(st);
        day.bytes.clear();
        return;
    }
    const std::u16string decoded = TextCodec::Decode(day.bytes);
    day.readable = DayTextCache::LooksLikeText(day.bytes, decoded);
    if (day.readable)
        day.folded = TextFolding::Fold(decoded);
    else
        day.bytes.clear();
}

// Checks a listed day against the file and reads it again when it changed.
void Update(int dirFd, DayTextCache::Day& day) {
    char name[11];
    for (int i = 5, n = day.keyNumber; i >= 0; --i, n /= 10)
        name[i] = static_cast<char>('0' + n % 10);
    std::copy_n(".txt", 5, name + 6);
    struct stat st {};
    if (day.stamp.size >= 0 && ::fstatat(dirFd, name, &st, 0) == 0 && StampOf(st) == day.stamp)
        return;
    Load(dirFd, day, name);
}

} // namespace

DayTextCache::DayTextCache(std::string directory, unsigned threads)
    : m_directory(std::move(directory)), m_threads(threads == 0 ? 1 : threads) {}

bool DayTextCache::LooksLikeText(const std::string& bytes, std::u16string_view decoded) {
    // A text never holds a zero byte; beyond that, a few odd characters (kept bytes, control
    // characters) are a text with flaws, but many are no text at all.
    if (bytes.find('\0') != std::string::npos)
        return false;
    std::size_t odd = 0;
    for (const char16_t c : decoded) {
        if (TextCodec::IsKeptByteCharacter(c) || (c < 0x20 && c != u'\t' && c != 0x0C && c != 0x1B) ||
            c == 0x7F)
            ++odd;
    }
    return odd * 16 <= decoded.size() || odd < 4;
}

void DayTextCache::Refresh() {
    DIR* dir = ::opendir(m_directory.c_str());
    m_listed.clear();
    if (!dir) {
        m_days.clear();
        return;
    }
    const int dirFd = ::dirfd(dir);
    std::vector<Day*> listed;
    while (const dirent* entry = ::readdir(dir)) {
        const auto number = DayKeyNumberOfFileName(entry->d_name);
        if (!number)
            continue;
        std::unique_ptr<Day>& day = m_days[*number];
        if (!day) {
            day = std::make_unique<Day>();
            day->keyNumber = *number;
        }
        listed.push_back(day.get());
    }

    // Two halves on two cores: the reading is system calls, the folding is table look-ups.
    const unsigned threads = listed.size() < 64 ? 1 : m_threads;
    std::vector<std::thread> workers;
    const std::size_t per = (listed.size() + threads - 1) / threads;
    for (unsigned t = 1; t < threads; ++t) {
        const std::size_t begin = std::min(listed.size(), t * per);
        const std::size_t end = std::min(listed.size(), begin + per);
        workers.emplace_back([&listed, dirFd, begin, end] {
            for (std::size_t i = begin; i < end; ++i)
                Update(dirFd, *listed[i]);
        });
    }
    for (std::size_t i = 0; i < std::min(listed.size(), per); ++i)
        Update(dirFd, *listed[i]);
    for (std::thread& worker : workers)
        worker.join();
    ::closedir(dir);

    // Files gone since the last refresh are forgotten.
    if (listed.size() != m_days.size()) {
        std::unordered_map<int, std::unique_ptr<Day>> kept;
        for (Day* day : listed)
            kept.emplace(day->keyNumber, std::move(m_days[day->keyNumber]));
        m_days = std::move(kept);
    }
    m_listed.assign(listed.begin(), listed.end());
}
