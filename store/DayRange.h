#pragma once
// The days of a range of dates that have a day file, with their bytes, for printing and export.
// A key names its day in the year nearest today's (DateOfDayKey), as everywhere else: a day file
// comes once at most, on that date.
#include "DayKeyDate.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct RangeDay {
    CivilDate date;
    int keyNumber = 0; // yymmdd
    std::string bytes; // exactly as in the day file (or the text box, for the edited day)
};

// The day being edited in the window: its text stands for its day file's, saved or not.
struct EditedRangeDay {
    int keyNumber = 0;
    std::string bytes;
};

// A day file that is there but cannot be read (no permission, a directory of that name): a range
// that silently left it out would be an incomplete copy of the diary.
class UnreadableDayFile : public std::runtime_error {
public:
    explicit UnreadableDayFile(const std::string& name) : std::runtime_error(name), m_name(name) {}
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};

// An entry named like a day file that is no day to read: a symbolic link leading outside the diary
// folder or nowhere, a directory, FIFO, socket or device, a file above DiaryEntry::kMaxBytes. A
// sync peer can put any of these in the folder; the range goes on without it, and says so.
struct SkippedDayFile {
    std::string name;
    std::string why; // a few words in Japanese
};

enum class RangeOrder { OldestFirst, NewestFirst };

// The days from `first` to `last` (both included) that have a day file in `directory`, in
// `order`, each key placed in the year nearest `todayYear`. The edited day counts with its text
// when it is not empty or its day file exists. Files are read without a lock, as a snapshot (a
// save replaces a day file whole). Entries that are no day (SkippedDayFile) are left out and added
// to `skipped`, in the order of the range. Raises UnreadableDayFile for the first regular day file
// of the range that cannot be read.
std::vector<RangeDay> DaysInRange(const std::string& directory, CivilDate first, CivilDate last,
                                  int todayYear, RangeOrder order = RangeOrder::OldestFirst,
                                  const std::optional<EditedRangeDay>& edited = std::nullopt,
                                  std::vector<SkippedDayFile>* skipped = nullptr);

// The oldest and the newest date of the day files in `directory` (keys placed as DaysInRange
// places them); none when there is no day file.
struct DateSpan {
    CivilDate first;
    CivilDate last;
};
std::optional<DateSpan> WrittenSpan(const std::string& directory, int todayYear);

// The date after `date`.
CivilDate NextDay(CivilDate date);
// Whether the date exists in the Gregorian calendar (years 1 to 9999).
bool IsValidDate(CivilDate date);
