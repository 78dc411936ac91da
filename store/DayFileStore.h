#pragma once
// Day files in one directory: whole files of bytes, no translation of anything. Every failure
// raises CFileException; the name in it is the file name as given when opening or removing fails,
// the full path when reading, writing or closing fails.
#include <optional>
#include <string>
#include <vector>

class DayFileStore {
public:
    // `directory` is the program's directory (absolute); names are resolved inside it.
    explicit DayFileStore(std::string directory);

    const std::string& Directory() const { return m_directory; }
    std::string FullPath(const std::string& name) const;

    // Any entry of that name, file or directory alike. Raises nothing.
    bool Exists(const std::string& name) const;

    // All bytes of the file, zero bytes included. Holds an exclusive lock while open; a lock held
    // elsewhere is a sharing violation. A directory of that name is access denied.
    std::string Load(const std::string& name) const;

    // Replaces the file atomically with exactly `bytes` (temporary file, fsync, rename), keeping
    // the old file's permission bits. A file without any write bit is read-only, for root too.
    // On failure the old file is whole and no temporary file remains.
    void Save(const std::string& name, const std::string& bytes) const;

    // Removes the file; a read-only file or a directory of that name is access denied.
    void Remove(const std::string& name) const;

    // The file's bytes as they are now, read without a lock (a save replaces a file whole, so this
    // is a snapshot); none when there is no entry of that name.
    std::optional<std::string> Peek(const std::string& name) const;

    // What a save over a day file that others may change did.
    struct GuardedSave {
        bool written = false;          // false: the file already held the bytes, or won (below)
        bool outsideWins = false;      // the file changed outside and the bytes were no edit of it
        std::vector<std::string> kept; // copies (DayCopy) holding outside text, in order of keeping
    };
    // Saves as Save() does, the same checks first, without losing what others wrote since `shown`
    // (the bytes last loaded or saved; none: there was no file). A file that holds `bytes` already
    // is not written. A file changed since `shown`, while `bytes` equal `shown`, is newer than
    // anything to save, and is left. Otherwise the outside bytes go to a copy first; a change that
    // comes during the save is found in the file the rename takes away, and kept as well.
    GuardedSave SaveOver(const std::string& name, const std::string& bytes,
                         const std::optional<std::string>& shown) const;

    // Saves as SaveOver() does over a day file whose present text the person has not seen (a
    // restored text over a file changed since it was begun, a day whose file could not be read):
    // whatever the file holds, unless it is `bytes` already, is kept in a copy first.
    GuardedSave SaveOverUnseen(const std::string& name, const std::string& bytes) const;

    // Removes as Remove() does; when the file no longer holds `shown`, its bytes are kept in a copy
    // first, whose name is returned (empty: none was needed).
    std::string RemoveKeeping(const std::string& name, const std::optional<std::string>& shown) const;

private:
    std::string m_directory;
};
