#pragma once
// The texts of every day file of a directory, as the search compares them (TextFolding), kept
// between searches: a refresh lists the directory and reads again only the files whose size, times
// or identity changed since they were read. Files are read without a lock, as a snapshot: a save
// replaces a day file whole, so a reader never sees half of one.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class DayTextCache {
public:
    struct Stamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = -1;
        std::int64_t modified = 0; // nanoseconds
        std::int64_t changed = 0;  // nanoseconds
        bool operator==(const Stamp&) const = default;
    };

    struct Day {
        int keyNumber = 0;     // yymmdd
        Stamp stamp;           // as last read
        bool readable = false; // false: cannot be read, a directory, or not text
        std::string bytes;
        std::u16string folded;
    };

    explicit DayTextCache(std::string directory, unsigned threads = 2);

    // Lists the directory (names of six digits and ".txt") and reads what is new or changed.
    void Refresh();

    // The days of the last refresh, in no particular order.
    const std::vector<const Day*>& Days() const { return m_listed; }

    // Whether bytes read from a day file are text; a file of random bytes is not.
    static bool LooksLikeText(const std::string& bytes, std::u16string_view decoded);

private:
    std::string m_directory;
    unsigned m_threads;
    std::unordered_map<int, std::unique_ptr<Day>> m_days;
    std::vector<const Day*> m_listed;
};
