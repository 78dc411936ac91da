#include "SameDayOfYears.h"

#include "DayKeyNearToday.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

enum class Read { Missing, Done, Failed };

// The whole regular file, opened without blocking (a peer may have put a pipe of that name there).
Read ReadDayFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? Read::Missing : Read::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Read::Failed;
    }
    // One byte more than the size asked for: a read that stops short of it, past the size, is the
    // end of the file, with no further call to find it; a file that grew meanwhile is read on, and
    // one that gave less than its size is read until the end is told.
    const auto size = static_cast<std::size_t>(info.st_size);
    bytes.resize(size + 1);
    std::size_t have = 0;
    for (;;) {
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return Read::Failed;
        }
        if (n == 0) {
            break;
        }
        have += static_cast<std::size_t>(n);
        if (have == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        } else if (have >= size) {
            break; // short of what was asked, past the size: the end
        }
    }
    bytes.resize(have);
    ::close(fd);
    return Read::Done;
}

void AddYearsOf(const std::string& directory, int month, int day, int todayYear, const ListedDayFiles* listed,
                std::vector<YearOfDay>& found) {
    for (int yy = 0; yy < 100; ++yy) {
        const int key = yy * 10000 + month * 100 + day;
        if (listed != nullptr && !listed->Has(key)) {
            continue;
        }
        const auto date = DateOfDayKeyNearToday(key, todayYear);
        if (!date) {
            continue; // 29 February of a two-digit year that is never a leap year
        }
        char name[16];
        std::snprintf(name, sizeof name, "/%06d.txt", key);
        YearOfDay entry{*date, key, {}, true};
        switch (ReadDayFile(directory + name, entry.bytes)) {
        case Read::Missing:
            break;
        case Read::Failed:
            entry.readable = false;
            found.push_back(std::move(entry));
            break;
        case Read::Done:
            if (!entry.bytes.empty()) {
                found.push_back(std::move(entry));
            }
            break;
        }
    }
}

} // namespace

int ListedDayFiles::SlotOf(int keyNumber) {
    const int yy = keyNumber / 10000;
    const int month = keyNumber / 100 % 100;
    const int day = keyNumber % 100;
    if (keyNumber < 0 || yy > 99 || month < 1 || month > 12 || day < 1 || day > 31) {
        return -1;
    }
    return (yy * 12 + month - 1) * 31 + day - 1;
}

ListedDayFiles ListedDayFiles::List(const std::string& directory) {
    ListedDayFiles listed;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            listed.Update(entry->d_name, true);
        }
        ::closedir(dir);
    }
    return listed;
}

bool ListedDayFiles::Update(const std::string& fileName, bool there) {
    const auto key = DayKeyNumberOfFileName(fileName);
    const int slot = key ? SlotOf(*key) : -1;
    if (slot < 0) {
        return false;
    }
    m_listed.set(static_cast<std::size_t>(slot), there);
    return true;
}

bool ListedDayFiles::Has(int keyNumber) const {
    const int slot = SlotOf(keyNumber);
    return slot >= 0 && m_listed.test(static_cast<std::size_t>(slot));
}

bool IsLeapYear(int year) {
    return DaysInMonth(year, 2) == 29;
}

std::vector<YearOfDay> SameDayOfYears(const std::string& directory, CivilDate selected, int todayYear,
                                      const ListedDayFiles* listed) {
    std::vector<YearOfDay> found;
    if (selected.month < 1 || selected.month > 12 || selected.day < 1 || selected.day > 29 + 2) {
        return found;
    }
    AddYearsOf(directory, selected.month, selected.day, todayYear, listed, found);
    if (selected.month == 2 && selected.day == 28 && !IsLeapYear(selected.year)) {
        AddYearsOf(directory, 2, 29, todayYear, listed, found);
    }
    std::sort(found.begin(), found.end(),
              [](const YearOfDay& a, const YearOfDay& b) { return b.date < a.date; });
    return found;
}
