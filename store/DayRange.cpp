#include "DayRange.h"

#include "DiaryEntry.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

namespace {

// The day-file names of the directory, by key number; an unreadable directory gives none.
std::vector<bool> ListedKeys(const std::string& directory) {
    std::vector<bool> listed(1000000, false);
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return listed;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (const auto key = DayKeyNumberOfFileName(entry->d_name)) {
            listed[static_cast<std::size_t>(*key)] = true;
        }
    }
    ::closedir(dir);
    return listed;
}

std::string FileNameOf(int keyNumber) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.txt", keyNumber);
    return name;
}

int KeyNumberOf(CivilDate date) {
    return date.year % 100 * 10000 + date.month * 100 + date.day;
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

// The whole file; false when it is gone meanwhile (a day deleted while the range was read) or is no
// day to read (added to `skipped`).
bool ReadWhole(const std::string& directory, const std::string& name, std::string& bytes,
               std::vector<SkippedDayFile>* skipped) {
    DiaryEntry entry = DiaryEntry::Open(directory, name);
    const auto skip = [&](const std::string& why) {
        if (skipped != nullptr) {
            skipped->push_back({name, why});
        }
        return false;
    };
    try {
        if (entry.IsOpen() && entry.ReadAll(bytes)) {
            return true;
        }
    } catch (const std::bad_alloc&) {
        return skip("メモリーが足りません");
    }
    switch (entry.refusal()) {
    case DiaryEntry::Refusal::Missing:
        return false;
    case DiaryEntry::Refusal::LinkOutside:
    case DiaryEntry::Refusal::NotAFile:
    case DiaryEntry::Refusal::TooLarge:
        return skip(DiaryEntry::Why(entry.refusal(), entry.status()));
    default:
        throw UnreadableDayFile(name);
    }
}

} // namespace

bool IsValidDate(CivilDate date) {
    return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= DaysInMonth(date.year, date.month);
}

CivilDate NextDay(CivilDate date) {
    if (date.day < DaysInMonth(date.year, date.month)) {
        return {date.year, date.month, date.day + 1};
    }
    if (date.month < 12) {
        return {date.year, date.month + 1, 1};
    }
    return {date.year + 1, 1, 1};
}

std::vector<RangeDay> DaysInRange(const std::string& directory, CivilDate first, CivilDate last,
                                  RangeOrder order, const std::optional<EditedRangeDay>& edited,
                                  std::vector<SkippedDayFile>* skipped) {
    std::vector<RangeDay> days;
    if (!IsValidDate(first) || !IsValidDate(last) || last < first) {
        return days;
    }
    std::vector<bool> listed = ListedKeys(directory);
    const std::size_t skippedBefore = skipped != nullptr ? skipped->size() : 0;
    const bool editedCounts =
        edited && (listed[static_cast<std::size_t>(edited->keyNumber)] || !edited->bytes.empty());
    // Walked from the end, so that a key met again a century earlier is already taken.
    std::vector<bool> taken(1000000, false);
    for (CivilDate date = last;; date = PreviousDay(date)) {
        const int key = KeyNumberOf(date);
        const auto slot = static_cast<std::size_t>(key);
        const bool isEdited = edited && edited->keyNumber == key;
        if (!taken[slot] && (isEdited ? editedCounts : listed[slot])) {
            taken[slot] = true;
            RangeDay day{date, key, {}};
            if (isEdited) {
                day.bytes = edited->bytes;
                days.push_back(std::move(day));
            } else if (ReadWhole(directory, FileNameOf(key), day.bytes, skipped)) {
                days.push_back(std::move(day));
            }
        }
        if (date == first) {
            break;
        }
    }
    if (order == RangeOrder::OldestFirst) {
        std::reverse(days.begin(), days.end());
        if (skipped != nullptr) {
            std::reverse(skipped->begin() + static_cast<std::ptrdiff_t>(skippedBefore), skipped->end());
        }
    }
    return days;
}
