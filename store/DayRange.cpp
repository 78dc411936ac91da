/*
 * Collects the day files of a date range, with their bytes, for printing and export, and finds the
 * span of dates written. Both functions start from ListedKeys, a million-entry flag table indexed
 * by yymmdd number and built from one directory listing. They then place each key in a year with
 * DateOfDayKey. DaysInRange puts the edited day's text in place of its file and reads the other
 * files through DiaryEntry. It sorts days and skip notes by date at the end, because key order
 * stops matching date order across a century.
 */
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
    // One flag for each key from 000000 to 999999; DayKeyNumberOfFileName yields only six-digit
    // numbers, so every index fits.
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
    // Pads the key to the six digits of a day-file name: 50301 gives "050301.txt".
    std::snprintf(name, sizeof name, "%06d.txt", keyNumber);
    return name;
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
    // A bad_alloc while opening or reading skips this day with a note instead of ending the whole
    // range.
    try {
        if (entry.IsOpen() && entry.ReadAll(bytes)) {
            return true;
        }
    } catch (const std::bad_alloc&) {
        return skip("メモリーが足りません");
    }
    // Missing means the file went between the listing and the read, and it is dropped silently.
    // Link, non-file and oversize entries are skipped with a reason. Any other refusal, such as no
    // permission, raises UnreadableDayFile, so a range is never quietly incomplete.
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
    // 28 February 2023 goes to 1 March but 28 February 2024 goes to 29 February, as DaysInMonth
    // decides.
    if (date.day < DaysInMonth(date.year, date.month)) {
        return {date.year, date.month, date.day + 1};
    }
    if (date.month < 12) {
        return {date.year, date.month + 1, 1};
    }
    return {date.year + 1, 1, 1};
}

std::vector<RangeDay> DaysInRange(const std::string& directory, CivilDate first, CivilDate last,
                                  int todayYear, RangeOrder order,
                                  const std::optional<EditedRangeDay>& edited,
                                  std::vector<SkippedDayFile>* skipped) {
    std::vector<RangeDay> days;
    // Invalid or reversed bounds give an empty list rather than an error.
    if (!IsValidDate(first) || !IsValidDate(last) || last < first) {
        return days;
    }
    std::vector<bool> listed = ListedKeys(directory);
    std::vector<std::pair<CivilDate, SkippedDayFile>> skippedHere;
    if (edited) {
        // The edited day's text stands for its file: with a file, or with text typed on a new day.
        listed[static_cast<std::size_t>(edited->keyNumber)] =
            listed[static_cast<std::size_t>(edited->keyNumber)] || !edited->bytes.empty();
    }
    // Key order is not date order once the years wrap around the century: sorted by date after.
    for (std::size_t key = 0; key < listed.size(); ++key) {
        if (!listed[key]) {
            continue;
        }
        // Key 991231 with todayYear 2025 becomes 31 December 1999 (1999 is 26 years away, 2099 is
        // 74), so a range within 2024 leaves it out.
        const std::optional<CivilDate> date = DateOfDayKey(static_cast<int>(key), todayYear);
        if (!date || *date < first || last < *date) {
            continue;
        }
        RangeDay day{*date, static_cast<int>(key), {}};
        if (edited && edited->keyNumber == day.keyNumber) {
            day.bytes = edited->bytes;
            days.push_back(std::move(day));
        } else {
            // A list for each day keeps every skip paired with its date for the sort that follows.
            std::vector<SkippedDayFile> skippedDay;
            if (ReadWhole(directory, FileNameOf(day.keyNumber), day.bytes, &skippedDay)) {
                days.push_back(std::move(day));
            }
            for (SkippedDayFile& entry : skippedDay) {
                skippedHere.emplace_back(*date, std::move(entry));
            }
        }
    }
    std::sort(days.begin(), days.end(), [order](const RangeDay& a, const RangeDay& b) {
        return order == RangeOrder::OldestFirst ? a.date < b.date : b.date < a.date;
    });
    // Told in the order of the range, as the days are.
    std::stable_sort(skippedHere.begin(), skippedHere.end(), [order](const auto& a, const auto& b) {
        return order == RangeOrder::OldestFirst ? a.first < b.first : b.first < a.first;
    });
    if (skipped != nullptr) {
        for (auto& [date, entry] : skippedHere) {
            skipped->push_back(std::move(entry));
        }
    }
    return days;
}

std::optional<DateSpan> WrittenSpan(const std::string& directory, int todayYear) {
    const std::vector<bool> listed = ListedKeys(directory);
    std::optional<DateSpan> span;
    for (std::size_t key = 0; key < listed.size(); ++key) {
        if (!listed[key]) {
            continue;
        }
        // The span comes from names alone: an entry that DaysInRange would skip, such as a
        // directory named like a day file, still widens it. A name that is no day in any year,
        // such as 000230.txt, is passed over.
        if (const std::optional<CivilDate> date = DateOfDayKey(static_cast<int>(key), todayYear)) {
            if (!span) {
                span = DateSpan{*date, *date};
            }
            span->first = std::min(span->first, *date);
            span->last = std::max(span->last, *date);
        }
    }
    return span;
}
