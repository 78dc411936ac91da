#pragma once
// The texts of every day file of a directory, as the search compares them (TextFolding), kept
// between searches: a refresh reads again only the files whose size, times or identity changed
// since they were read. The first refresh lists the directory and looks at every file; later ones
// look only at the names the kernel reported as changed since (inotify), or at every file again
// where the directory cannot be watched or the kernel lost track. Files are read without a lock,
// as a snapshot: a save replaces a day file whole, so a reader never sees half of one.
//
// The folder is untrusted input (DiaryEntry): only regular files within the size limit are read,
// links only to targets inside the folder. Only the folded text is kept, and all of it within one
// bound at every moment: a text read once the bound is reached is not kept, and should the kept
// ones still exceed it, the oldest files' texts go first; what is not kept is read again when
// searched.
#include <cstdint>
#include <memory>
#include <optional>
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
        int keyNumber = 0;    // yymmdd
        std::string fileName; // the day file's, or a copy's of that day (DayCopy)
        bool copy = false;
        Stamp stamp;           // as last read
        bool readable = false; // false: cannot be read, no regular file, too large, or not text
        bool dropped = false;  // readable, but its folded text was dropped to keep within the bound
        std::u16string folded;
        // Where each line break is, kept with the folded text: in it (its U+2028 or U+2029) and in
        // the file (the LF byte). Empty when the two do not pair up.
        std::vector<std::uint32_t> foldedBreaks;
        std::vector<std::uint32_t> byteBreaks;
        std::string why; // for an unreadable one: a few words in Japanese
    };

    // The bound of the kept folded texts, in bytes.
    static constexpr std::size_t kDefaultBound = std::size_t{256} << 20;

    explicit DayTextCache(std::string directory, unsigned threads = 2, std::size_t bound = kDefaultBound);
    ~DayTextCache();
    DayTextCache(const DayTextCache&) = delete;
    DayTextCache& operator=(const DayTextCache&) = delete;

    // Brings the days (names of six digits and ".txt") and the copies that belong to a day (DayCopy)
    // up to date, reading what is new or changed.
    void Refresh();
    // Makes the next refresh look at every file, as the first one does.
    void CheckEveryFile() { m_checkAll = true; }

    // The days and copies of the last refresh, in no particular order.
    const std::vector<const Day*>& Days() const { return m_listed; }
    // The day file of that key number as last refreshed, or null.
    const Day* Find(int keyNumber) const;
    // The day file or copy of that name as last refreshed, or null.
    const Day* Find(const std::string& fileName) const;

    // The folded text of a listed day: the kept one, or for a dropped one, read and folded again
    // (empty when it cannot be read now).
    std::u16string FoldedText(const Day& day) const;
    // The bytes of a listed day as the file holds them now; none when it is no longer readable.
    std::optional<std::string> BytesNow(const Day& day) const;
    // `length` bytes from `offset` of a listed day's file, only while it is the file last read
    // (its stamp unchanged); none otherwise.
    std::optional<std::string> BytesNow(const Day& day, std::size_t offset, std::size_t length) const;
    // The bytes the kept folded texts take now.
    std::size_t KeptBytes() const;

    // Whether bytes read from a day file are text, judged with their folded form; a file of random
    // bytes is not.
    static bool LooksLikeText(const std::string& bytes, std::u16string_view folded);

private:
    void Sweep();
    // The changes the kernel reported; false when they are not known and a sweep is needed.
    bool ApplyReportedChanges();
    void StartWatching();
    void StopWatching();
    void Relist();
    void KeepWithinBound();

    std::string m_directory;
    int m_watch = -1; // the inotify descriptor
    bool m_checkAll = true;
    unsigned m_threads;
    std::size_t m_bound;
    std::unordered_map<std::string, std::unique_ptr<Day>> m_days; // by file name
    std::vector<const Day*> m_listed;
};
