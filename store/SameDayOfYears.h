#pragma once
// The same month and day in every year that has something written for it, newest first: what was
// written on this day one, five, ten years ago. Only the day files of that month and day are
// opened (at most a hundred names: the key holds two digits of the year), never the whole folder.
// 29 February has its own entries; on 28 February of a year without a 29 February, the leap days'
// entries come too, each beside its year's 28 February.
#include "DayKeyDate.h"

#include <bitset>
#include <string>
#include <vector>

// Which day files a folder holds, from one listing, kept up to date name by name by whoever
// watches the folder: a look back then opens only the files that are there.
class ListedDayFiles {
public:
    // An unreadable folder lists nothing.
    static ListedDayFiles List(const std::string& directory);
    // The entry `fileName` came or went; false when it is no day file's name.
    bool Update(const std::string& fileName, bool there);
    bool Has(int keyNumber) const;

private:
    static int SlotOf(int keyNumber);
    std::bitset<100 * 12 * 31> m_listed;
};

struct YearOfDay {
    CivilDate date;
    int keyNumber = 0;    // yymmdd
    std::string bytes;    // exactly as in the day file
    bool readable = true; // false: the file is there but cannot be read (bytes empty)
};

// `selected`: the day whose month and day are looked back on; a day file of no bytes is not listed.
// The key's year is placed by DateOfDayKeyNearToday with `todayYear`.
// With `listed`, only the names it holds are opened.
std::vector<YearOfDay> SameDayOfYears(const std::string& directory, CivilDate selected, int todayYear,
                                      const ListedDayFiles* listed = nullptr);

// Whether the Gregorian `year` has a 29 February.
bool IsLeapYear(int year);
