#pragma once
// A year of the diary at a glance: the size of each day's file and the year's figures (days
// written, bytes written, the longest run of consecutive written days and the current one), from
// one listing of the folder and the size of each day file of that year; no text is read. A day
// file of no bytes is not a written day. A run goes on across the year's ends: there, a day
// counts as written when its day file is listed (its size is not looked at). A key names its day
// in every century, as the calendar shows it.
#include "DayKeyDate.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

class YearRecord {
public:
    enum class Shade { None, Little, More, Much };

    // An unreadable folder gives a year with nothing written.
    static YearRecord Read(const std::string& directory, int year, CivilDate today);

    // The day file named `fileName` was created, changed or removed: its size is looked at
    // again. False when the name is no day file's (nothing changed).
    bool Update(const std::string& fileName);

    int Year() const { return m_year; }
    // Bytes of the day's file; 0 for none.
    std::int64_t SizeOf(int month, int day) const;
    Shade ShadeOf(int month, int day) const { return ShadeOfSize(SizeOf(month, day)); }
    static Shade ShadeOfSize(std::int64_t bytes);

    int DaysWritten() const { return m_daysWritten; }
    std::int64_t Bytes() const { return m_bytes; }
    // The longest run that has a day in this year, counted whole.
    int LongestRun() const { return m_longestRun; }
    // The run that ends today, or yesterday while today has nothing yet; 0 when neither is written.
    int CurrentRun() const { return m_currentRun; }

private:
    static constexpr int kSlots = 100 * 12 * 31;
    static int SlotOf(int keyNumber);
    bool Listed(CivilDate date) const;
    bool Written(CivilDate date) const;
    void LookAt(CivilDate date);
    void Recount();

    std::string m_directory;
    int m_year = 0;
    CivilDate m_today;
    std::bitset<kSlots> m_listed;
    std::vector<std::int64_t> m_sizes; // by day of the year, from 0
    int m_daysWritten = 0;
    std::int64_t m_bytes = 0;
    int m_longestRun = 0;
    int m_currentRun = 0;
};
