#pragma once
// Which day keys have something written, from one listing of the directory. A key names its day in
// the year nearest today's (DateOfDayKey), as everywhere else a key becomes a date. A regular file
// named like a day file counts (or a link to one inside the folder), except a day file of no
// bytes; a directory, FIFO or device of that name does not.
#include <bitset>
#include <string>

class WrittenDays {
public:
    // An unreadable directory gives no days.
    static WrittenDays List(const std::string& directory, int todayYear);
    explicit WrittenDays(int todayYear) : m_todayYear(todayYear) {}

    void Add(int keyNumber);
    // Whether the file of the day with that date was listed and is not empty now.
    bool Has(int year, int month, int day) const;

private:
    static constexpr int kSlots = 100 * 12 * 31;
    std::bitset<kSlots> m_days;
    int m_todayYear;
    std::string m_directory; // empty: days added by hand, no file looked at
};
