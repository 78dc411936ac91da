#include "WrittenDays.h"

#include "DayKeyDate.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
int Slot(int yy, int month, int day) {
    return (yy * 12 + (month - 1)) * 31 + (day - 1);
}
} // namespace

WrittenDays WrittenDays::List(const std::string& directory) {
    WrittenDays days;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return days;
    while (const dirent* entry = ::readdir(dir)) {
        const auto number = DayKeyNumberOfFileName(entry->d_name);
        if (!number)
            continue;
        // A day file of no bytes holds nothing written (a close on an empty day leaves one).
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode) &&
            info.st_size == 0)
            continue;
        days.Add(*number);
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
    return m_days.test(static_cast<std::size_t>(Slot(yy, month, day)));
}
