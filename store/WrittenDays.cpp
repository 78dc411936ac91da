#include "WrittenDays.h"

#include "DayKeyDate.h"
#include "DiaryEntry.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
int Slot(int yy, int month, int day) {
    return (yy * 12 + (month - 1)) * 31 + (day - 1);
}

// Only a regular file is a written day: a directory, FIFO or device named like a day file is not,
// nor a link that leads outside the folder or nowhere. The listing's type saves a look at most.
bool IsDayFileEntry(const std::string& directory, int dirFd, const dirent& entry) {
    if (entry.d_type == DT_REG)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat st {};
    if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISREG(st.st_mode))
        return true;
    if (!S_ISLNK(st.st_mode) || !DiaryEntry::LinkStaysInside(directory, entry.d_name))
        return false;
    return ::fstatat(dirFd, entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}
} // namespace

WrittenDays WrittenDays::List(const std::string& directory, int todayYear) {
    WrittenDays days(todayYear);
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return days;
    days.m_directory = directory;
    while (const dirent* entry = ::readdir(dir)) {
        if (const auto number = DayKeyNumberOfFileName(entry->d_name)) {
            if (IsDayFileEntry(directory, ::dirfd(dir), *entry))
                days.Add(*number);
        }
    }
    ::closedir(dir);
    return days;
}

void WrittenDays::Add(int keyNumber) {
    const int month = keyNumber / 100 % 100;
    const int day = keyNumber % 100;
    if (month >= 1 && month <= 12 && day >= 1 && day <= 31)
        m_days.set(static_cast<std::size_t>(Slot(keyNumber / 10000, month, day)));
}

bool WrittenDays::Has(int year, int month, int day) const {
    // Only four-digit years have a key of six digits.
    if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    const int yy = year % 100;
    if (!m_days.test(static_cast<std::size_t>(Slot(yy, month, day))))
        return false;
    const std::optional<CivilDate> date = DateOfDayKey(yy * 10000 + month * 100 + day, m_todayYear);
    if (!date || date->year != year)
        return false;
    if (m_directory.empty())
        return true;
    // A day file of no bytes holds nothing written (a close on an empty day leaves one). Looked at
    // only for the days asked about, not for every file of the listing.
    char name[16];
    std::snprintf(name, sizeof name, "%02d%02d%02d.txt", yy, month, day);
    struct stat info {};
    const std::string path = m_directory + "/" + name;
    return !(::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0);
}
