#pragma once
// Day files in one directory: whole files of bytes, no translation of anything. Every failure
// raises CFileException; the name in it is the file name as given when opening or removing fails,
// the full path when reading, writing or closing fails.
#include <string>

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

private:
    std::string m_directory;
};
