/*
 * Reads one year of the diary from a single directory listing, without reading any text. Every
 * listed day-file key sets a bit in m_listed. Each regular file whose key falls in the year also
 * stores its size in m_sizes, by day of the year. Recount turns those two into the year's figures,
 * judging days inside the year by size and days beyond its ends by listing alone. Update stats one
 * file again and recounts, so the figures follow each change.
 */
#include "YearRecord.h"

#include "DayKeyNearToday.h"
#include "DayRange.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace {

// Shades by bytes of code page 932, where a Japanese character takes two: about a line, about a
// paragraph, more than that.
constexpr std::int64_t kMoreFrom = 200;
constexpr std::int64_t kMuchFrom = 800;

// Zero-based: 1 March 2024 gives 0 + 31 + 29 = 60.
int DayOfYear(CivilDate date) {
    int days = date.day - 1;
    for (int m = 1; m < date.month; ++m) {
        days += DaysInMonth(date.year, m);
    }
    return days;
}

CivilDate PreviousDay(CivilDate date) {
    if (date.day > 1) {
        return {date.year, date.month, date.day - 1};
    }
    if (date.month > 1) {
        return {date.year, date.month - 1, DaysInMonth(date.year, date.month - 1)};
    }
    return {date.year - 1, 12, 31};
}

} // namespace

// Key 240301 gives (24*12 + 2)*31 + 0 = 8990. Rejecting yy above 99 keeps every slot below kSlots
// (37200).
int YearRecord::SlotOf(int keyNumber) {
    const int yy = keyNumber / 10000;
    const int month = keyNumber / 100 % 100;
    const int day = keyNumber % 100;
    if (yy > 99 || month < 1 || month > 12 || day < 1 || day > 31) {
        return -1;
    }
    return (yy * 12 + month - 1) * 31 + day - 1;
}

YearRecord YearRecord::Read(const std::string& directory, int year, CivilDate today) {
    YearRecord record;
    record.m_directory = directory;
    record.m_year = year;
    record.m_today = today;
    // This allocates 365 or 366 zeroed sizes, or none when 31 December of that year is no valid
    // date.
    record.m_sizes.assign(
        static_cast<std::size_t>(IsValidDate({year, 12, 31}) ? DayOfYear({year, 12, 31}) + 1 : 0), 0);
    if (DIR* dir = ::opendir(directory.c_str())) {
        const int fd = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const auto key = DayKeyNumberOfFileName(entry->d_name);
            const int slot = key ? SlotOf(*key) : -1;
            if (slot < 0) {
                continue;
            }
            // The key is marked listed before the year check, so keys of other years still let
            // runs cross the year's ends.
            record.m_listed.set(static_cast<std::size_t>(slot));
            const CivilDate date{year, *key / 100 % 100, *key % 100};
            // A key of another two-digit year, or a date this year lacks (such as 29 February),
            // gets no size.
            if (*key / 10000 != year % 100 || !IsValidDate(date)) {
                continue;
            }
            struct stat info {};
            // With flag 0 a link is followed, and only a regular file is sized. Anything else
            // keeps size 0.
            if (::fstatat(fd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode)) {
                record.m_sizes[static_cast<std::size_t>(DayOfYear(date))] = info.st_size;
            }
        }
        ::closedir(dir);
    }
    record.Recount();
    return record;
}

bool YearRecord::Update(const std::string& fileName) {
    const auto key = DayKeyNumberOfFileName(fileName);
    const int slot = key ? SlotOf(*key) : -1;
    if (slot < 0) {
        return false;
    }
    struct stat info {};
    const std::string path = m_directory + "/" + fileName;
    const bool there = ::stat(path.c_str(), &info) == 0;
    // A removed file clears its bit. Anything present, even a directory, counts as listed.
    m_listed.set(static_cast<std::size_t>(slot), there);
    const CivilDate date{m_year, *key / 100 % 100, *key % 100};
    if (*key / 10000 == m_year % 100 && IsValidDate(date)) {
        m_sizes[static_cast<std::size_t>(DayOfYear(date))] =
            there && S_ISREG(info.st_mode) ? info.st_size : 0;
    }
    Recount();
    return true;
}

std::int64_t YearRecord::SizeOf(int month, int day) const {
    const CivilDate date{m_year, month, day};
    return IsValidDate(date) ? m_sizes[static_cast<std::size_t>(DayOfYear(date))] : 0;
}

// Sizes 1 to 199 give Little, 200 to 799 give More, and 800 up give Much.
YearRecord::Shade YearRecord::ShadeOfSize(std::int64_t bytes) {
    if (bytes <= 0) {
        return Shade::None;
    }
    return bytes < kMoreFrom ? Shade::Little : bytes < kMuchFrom ? Shade::More : Shade::Much;
}

bool YearRecord::Listed(CivilDate date) const {
    const int slot = SlotOf(DayKeyNumberOf(date));
    return slot >= 0 && m_listed.test(static_cast<std::size_t>(slot));
}

// Inside the year a day counts by size; outside it, by its listing.
bool YearRecord::Written(CivilDate date) const {
    if (date.year == m_year) {
        return SizeOf(date.month, date.day) > 0;
    }
    return IsValidDate(date) && Listed(date);
}

void YearRecord::Recount() {
    m_daysWritten = 0;
    m_bytes = 0;
    for (const std::int64_t size : m_sizes) {
        m_daysWritten += size > 0 ? 1 : 0;
        m_bytes += size;
    }
    m_longestRun = 0;
    if (!m_sizes.empty()) {
        // Into the year from before its start, then through it, then on past its end.
        int run = 0;
        // Written days back from 31 December are counted first. So if 30 and 31 December are
        // listed and 1 to 3 January are written, the run stands at 5 when 4 January ends it.
        for (CivilDate date{m_year - 1, 12, 31}; IsValidDate(date) && Written(date);
             date = PreviousDay(date)) {
            ++run;
        }
        for (CivilDate date{m_year, 1, 1}; date.year == m_year; date = NextDay(date)) {
            if (Written(date)) {
                ++run;
                continue;
            }
            // If 1 January itself is unwritten, days of the year before form no run with a day in
            // this year, so they count 0.
            m_longestRun = std::max(m_longestRun, date == CivilDate{m_year, 1, 1} ? 0 : run);
            run = 0;
        }
        // A run still open means 31 December is written, so it continues into the next year.
        if (run > 0) {
            for (CivilDate date{m_year + 1, 1, 1}; IsValidDate(date) && Written(date); date = NextDay(date)) {
                ++run;
            }
            m_longestRun = std::max(m_longestRun, run);
        }
    }
    m_currentRun = 0;
    if (!IsValidDate(m_today)) {
        return;
    }
    // If today is empty but yesterday and the day before are written, the current run is 2.
    CivilDate date = Written(m_today) ? m_today : PreviousDay(m_today);
    while (IsValidDate(date) && Written(date)) {
        ++m_currentRun;
        date = PreviousDay(date);
    }
}
