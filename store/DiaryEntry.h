#pragma once
// An entry of the diary folder opened for reading. The folder is shared through sync tools, so
// anything can stand under a day file's name: a link to a file elsewhere, a FIFO, a device, a
// directory, a sparse file of a terabyte. Only a regular file is read, opened without blocking and
// checked on the opened descriptor; a symbolic link is followed only to a target inside the folder;
// a file larger than any hand-written day is not read.
#include <cstdint>
#include <string>
#include <sys/stat.h>

class DiaryEntry {
public:
    // No day written by hand comes near this; a larger file is refused before it is read.
    static constexpr std::int64_t kMaxBytes = std::int64_t{256} << 20;

    enum class Refusal {
        None,        // open, a regular file within the limit
        Missing,     // no entry of that name
        LinkOutside, // a symbolic link whose target is outside the folder, or nowhere
        NotAFile,    // a directory, FIFO, socket or device
        TooLarge,    // above the limit
        Failed,      // the system refused (error())
    };

    // Opens `name` (one name, no '/') in `directory`.
    static DiaryEntry Open(const std::string& directory, const std::string& name,
                           std::int64_t maxBytes = kMaxBytes);

    DiaryEntry(DiaryEntry&& other) noexcept;
    DiaryEntry& operator=(DiaryEntry&& other) noexcept;
    DiaryEntry(const DiaryEntry&) = delete;
    DiaryEntry& operator=(const DiaryEntry&) = delete;
    ~DiaryEntry();

    Refusal refusal() const { return m_refusal; }
    bool IsOpen() const { return m_refusal == Refusal::None; }
    int error() const { return m_error; }
    int fd() const { return m_fd; }
    // Of the opened file; for TooLarge too, so that the size can be named.
    const struct stat& status() const { return m_status; }

    // All bytes from the current position to the end, never more than the limit: a file that grew
    // past it meanwhile is refused as TooLarge. False (and the refusal set) when it cannot be read.
    bool ReadAll(std::string& bytes);
    // Exactly `length` bytes from `offset`, the position left as it is. False when the file ends
    // before them or cannot be read.
    bool ReadAt(std::size_t offset, std::size_t length, std::string& bytes);
    // Closes now; the close's error, as close() gives it.
    int Close();

    // Whether the symbolic link `name` in `directory` resolves to a path inside the folder.
    static bool LinkStaysInside(const std::string& directory, const std::string& name);
    // A few words for a skipped entry, in Japanese, as lists of skipped files show them.
    static std::string Why(Refusal refusal, const struct stat& status);

private:
    DiaryEntry() = default;

    int m_fd = -1;
    Refusal m_refusal = Refusal::Failed;
    int m_error = 0;
    std::int64_t m_maxBytes = kMaxBytes;
    struct stat m_status {};
};
