#include "DayTextCache.h"

#include "DayCopy.h"
#include "DayKeyDate.h"
#include "DiaryEntry.h"
#include "TextCodec.h"
#include "TextFolding.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace {

DayTextCache::Stamp StampOf(const struct stat& st) {
    DayTextCache::Stamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.changed = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    return stamp;
}

// The bytes of an entry, or why not: only a regular file within the limit, a link only to a file
// inside the folder.
std::optional<std::string> ReadEntry(const std::string& directory, const std::string& name, struct stat& st,
                                     std::string& why) {
    DiaryEntry entry = DiaryEntry::Open(directory, name);
    std::string bytes;
    try {
        if (entry.IsOpen() && entry.ReadAll(bytes)) {
            st = entry.status();
            return bytes;
        }
    } catch (const std::bad_alloc&) {
        why = "メモリーが足りません";
        return std::nullopt;
    }
    why = DiaryEntry::Why(entry.refusal(), entry.status());
    return std::nullopt;
}

// The room left for folded texts while files are read, shared by the workers of a sweep, so that
// the cache stays within its bound at every moment and not only once the sweep is done.
struct Budget {
    std::atomic<std::size_t> kept{0};
    std::size_t bound = 0;
};

// Drops a day's folded text and what belongs to it, buffers and all (an assignment keeps them).
void DropFolded(DayTextCache::Day& day) {
    std::u16string().swap(day.folded);
    std::vector<std::uint32_t>().swap(day.foldedBreaks);
    std::vector<std::uint32_t>().swap(day.byteBreaks);
}

std::size_t FoldedSize(const DayTextCache::Day& day) {
    return day.folded.capacity() * sizeof(char16_t) +
           (day.foldedBreaks.capacity() + day.byteBreaks.capacity()) * sizeof(std::uint32_t);
}

// The line breaks of a day in its folded text and in its bytes, so that a search's result row
// finds its line without reading the whole day again. Left empty when they do not pair up.
void FindBreaks(const std::string& bytes, DayTextCache::Day& day) {
    for (std::size_t i = 0; i < day.folded.size(); ++i)
        if (day.folded[i] == 0x2028 || day.folded[i] == 0x2029)
            day.foldedBreaks.push_back(static_cast<std::uint32_t>(i));
    for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
        day.byteBreaks.push_back(static_cast<std::uint32_t>(at));
    if (day.foldedBreaks.size() != day.byteBreaks.size()) {
        std::vector<std::uint32_t>().swap(day.foldedBreaks);
        std::vector<std::uint32_t>().swap(day.byteBreaks);
    }
    day.foldedBreaks.shrink_to_fit();
    day.byteBreaks.shrink_to_fit();
}

void Load(const std::string& directory, int dirFd, DayTextCache::Day& day, Budget& budget) {
    struct stat st {};
    DropFolded(day);
    day.dropped = false;
    day.why.clear();
    std::optional<std::string> bytes = ReadEntry(directory, day.fileName, st, day.why);
    day.readable = bytes.has_value();
    if (!day.readable) {
        // Remembered as it stands now, so that an unreadable entry is not tried at every keystroke.
        day.stamp = ::fstatat(dirFd, day.fileName.c_str(), &st, 0) == 0 ? StampOf(st) : DayTextCache::Stamp{};
        return;
    }
    day.stamp = StampOf(st);
    try {
        day.folded = TextFolding::FoldBytes(*bytes);
        FindBreaks(*bytes, day);
    } catch (const std::bad_alloc&) {
        DropFolded(day);
        day.readable = false;
        day.why = "メモリーが足りません";
        return;
    }
    day.readable = DayTextCache::LooksLikeText(*bytes, day.folded);
    if (!day.readable) {
        DropFolded(day);
        day.why = "文章ではありません";
        return;
    }
    const std::size_t size = FoldedSize(day);
    if (budget.kept.fetch_add(size) + size > budget.bound) {
        budget.kept.fetch_sub(size);
        DropFolded(day); // read again when searched
        day.dropped = true;
    }
}

// Checks a listed day against the file and reads it again when it changed.
void Update(const std::string& directory, int dirFd, DayTextCache::Day& day, Budget& budget) {
    struct stat st {};
    if (day.stamp.size >= 0 && ::fstatat(dirFd, day.fileName.c_str(), &st, 0) == 0 &&
        StampOf(st) == day.stamp)
        return;
    Load(directory, dirFd, day, budget);
}

// The day a name belongs to, as its day file or as a copy; none for every other name.
std::optional<std::pair<int, bool>> DayOfName(const char* name) {
    if (const auto number = DayKeyNumberOfFileName(name))
        return std::make_pair(*number, false);
    if (const auto number = DayCopy::DayOfCopy(name))
        return std::make_pair(*number, true);
    return std::nullopt;
}

std::unique_ptr<DayTextCache::Day>&
Entry(std::unordered_map<std::string, std::unique_ptr<DayTextCache::Day>>& days, const std::string& name,
      std::pair<int, bool> of) {
    std::unique_ptr<DayTextCache::Day>& day = days[name];
    if (!day) {
        day = std::make_unique<DayTextCache::Day>();
        day->keyNumber = of.first;
        day->copy = of.second;
        day->fileName = name;
    }
    return day;
}

} // namespace

constexpr std::uint32_t kWatchedEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                         IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

DayTextCache::DayTextCache(std::string directory, unsigned threads, std::size_t bound)
    : m_directory(std::move(directory)), m_threads(threads == 0 ? 1 : threads), m_bound(bound) {}

DayTextCache::~DayTextCache() {
    StopWatching();
}

void DayTextCache::StartWatching() {
    StopWatching();
    m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watch >= 0 && ::inotify_add_watch(m_watch, m_directory.c_str(), kWatchedEvents) < 0)
        StopWatching();
}

void DayTextCache::StopWatching() {
    if (m_watch >= 0)
        ::close(m_watch);
    m_watch = -1;
}

void DayTextCache::Refresh() {
    if (m_checkAll || !ApplyReportedChanges()) {
        // Watching starts before the sweep, so that nothing changed during it goes unseen.
        StartWatching();
        Sweep();
        m_checkAll = false;
    }
}

bool DayTextCache::ApplyReportedChanges() {
    if (m_watch < 0)
        return false;
    std::unordered_set<std::string> changed;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(m_watch, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            break;
        if (got <= 0)
            return false;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) !=
                0)
                return false;
            if (event->len == 0)
                continue;
            if (DayOfName(event->name))
                changed.insert(event->name);
        }
    }
    if (changed.empty())
        return true;
    const int dirFd = ::open(m_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    Budget budget;
    budget.kept = KeptBytes();
    budget.bound = m_bound;
    for (const std::string& name : changed) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
            m_days.erase(name);
            continue;
        }
        Update(m_directory, dirFd, *Entry(m_days, name, *DayOfName(name.c_str())), budget);
    }
    ::close(dirFd);
    Relist();
    KeepWithinBound();
    return true;
}

const DayTextCache::Day* DayTextCache::Find(int keyNumber) const {
    char name[11];
    std::snprintf(name, sizeof name, "%06d.txt", keyNumber);
    return Find(std::string(name));
}

const DayTextCache::Day* DayTextCache::Find(const std::string& fileName) const {
    const auto it = m_days.find(fileName);
    return it != m_days.end() ? it->second.get() : nullptr;
}

void DayTextCache::Relist() {
    m_listed.clear();
    m_listed.reserve(m_days.size());
    for (const auto& [number, day] : m_days)
        m_listed.push_back(day.get());
}

bool DayTextCache::LooksLikeText(const std::string& bytes, std::u16string_view folded) {
    // A text never holds a zero byte; beyond that, a few odd characters (kept bytes, control
    // characters) are a text with flaws, but many are no text at all.
    if (bytes.find('\0') != std::string::npos)
        return false;
    std::size_t odd = 0;
    for (const char16_t c : folded)
        odd += static_cast<std::size_t>(TextFolding::IsKeptByte(c) | (c == 0x7F) |
                                        ((c < 0x20) & (c != u'\t') & (c != 0x0C) & (c != 0x1B)));
    return odd * 16 <= folded.size() || odd < 4;
}

void DayTextCache::Sweep() {
    DIR* dir = ::opendir(m_directory.c_str());
    m_listed.clear();
    if (!dir) {
        m_days.clear();
        return;
    }
    const int dirFd = ::dirfd(dir);
    std::vector<Day*> listed;
    while (const dirent* entry = ::readdir(dir)) {
        const auto of = DayOfName(entry->d_name);
        if (!of)
            continue;
        listed.push_back(Entry(m_days, entry->d_name, *of).get());
    }

    // Two halves on two cores: the reading is system calls, the folding is table look-ups. Every
    // worker is joined however this thread's share ends, and nothing leaves a worker: an exception
    // there, or a joinable thread left behind, would end the program.
    const unsigned threads = listed.size() < 64 ? 1 : m_threads;
    const std::size_t per = (listed.size() + threads - 1) / threads;
    const std::string& directory = m_directory;
    Budget budget;
    budget.kept = KeptBytes();
    budget.bound = m_bound;
    auto share = [&listed, &directory, &budget, dirFd](std::size_t begin, std::size_t end) noexcept {
        for (std::size_t i = begin; i < end; ++i) {
            try {
                Update(directory, dirFd, *listed[i], budget);
            } catch (...) {
                listed[i]->readable = false;
                DropFolded(*listed[i]);
                listed[i]->stamp = Stamp{};
                listed[i]->why = "読めません";
            }
        }
    };
    std::vector<std::thread> workers;
    try {
        for (unsigned t = 1; t < threads; ++t) {
            const std::size_t begin = std::min(listed.size(), t * per);
            const std::size_t end = std::min(listed.size(), begin + per);
            workers.emplace_back(share, begin, end);
        }
    } catch (const std::system_error&) {
        // No second thread to be had: this one reads the rest.
        share(std::min(listed.size(), (workers.size() + 1) * per), listed.size());
    }
    share(0, std::min(listed.size(), per));
    for (std::thread& worker : workers)
        worker.join();
    ::closedir(dir);

    // Files gone since the last refresh are forgotten.
    if (listed.size() != m_days.size()) {
        std::unordered_map<std::string, std::unique_ptr<Day>> kept;
        for (Day* day : listed) {
            const std::string name = day->fileName; // the entry's own string moves with it
            kept.emplace(name, std::move(m_days[name]));
        }
        m_days = std::move(kept);
    }
    m_listed.assign(listed.begin(), listed.end());
    KeepWithinBound();
}

std::size_t DayTextCache::KeptBytes() const {
    std::size_t kept = 0;
    for (const auto& [name, day] : m_days)
        kept += FoldedSize(*day);
    return kept;
}

void DayTextCache::KeepWithinBound() {
    std::size_t kept = KeptBytes();
    if (kept <= m_bound)
        return;
    // The oldest files go first: the days written lately are the ones searched for most.
    std::vector<Day*> byAge;
    for (const auto& [name, day] : m_days)
        if (!day->folded.empty())
            byAge.push_back(day.get());
    std::sort(byAge.begin(), byAge.end(),
              [](const Day* a, const Day* b) { return a->stamp.modified < b->stamp.modified; });
    for (Day* day : byAge) {
        if (kept <= m_bound)
            break;
        kept -= FoldedSize(*day);
        DropFolded(*day);
        day->dropped = true;
    }
}

std::optional<std::string> DayTextCache::BytesNow(const Day& day) const {
    struct stat st {};
    std::string why;
    return ReadEntry(m_directory, day.fileName, st, why);
}

std::optional<std::string> DayTextCache::BytesNow(const Day& day, std::size_t offset, std::size_t length) const {
    DiaryEntry entry = DiaryEntry::Open(m_directory, day.fileName);
    std::string bytes;
    if (!entry.IsOpen() || !(StampOf(entry.status()) == day.stamp) || !entry.ReadAt(offset, length, bytes))
        return std::nullopt;
    return bytes;
}

std::u16string DayTextCache::FoldedText(const Day& day) const {
    if (!day.dropped)
        return day.folded;
    try {
        const std::optional<std::string> bytes = BytesNow(day);
        return bytes ? TextFolding::FoldBytes(*bytes) : std::u16string();
    } catch (const std::bad_alloc&) {
        return {};
    }
}
