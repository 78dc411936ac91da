#pragma once
// A failed file operation, carrying the cause, the OS error and the file name as the operation gave
// it. Nothing in the store catches it: it leaves the running window handler, and the platform's
// guard shows ErrorMessage() in the error box.
#include <stdexcept>
#include <string>

class CFileException : public std::runtime_error {
public:
    enum Cause {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException(Cause cause, long osError, std::string fileName);

    // Maps an errno value to a cause: EACCES/EPERM/EROFS/EISDIR access denied, EWOULDBLOCK on the
    // lock sharing violation, ENOSPC/EDQUOT disk full, ENOENT file not found, EMFILE/ENFILE too many
    // open files, anything else generic.
    static Cause CauseFromErrno(int err);

    // A file too large to be a day (DiaryEntry::kMaxBytes): named with its size, its bytes untouched.
    static CFileException TooLarge(const std::string& fileName, long long size);
    // Memory ran out while reading the file.
    static CFileException OutOfMemory(const std::string& fileName);

    // The error box's text (UTF-8) with the file name in place of %1.
    std::string ErrorMessage() const;

    Cause m_cause;
    long m_lOsError;
    std::string m_strFileName;

private:
    std::string m_strMessage; // in place of the cause's text, when set
};
