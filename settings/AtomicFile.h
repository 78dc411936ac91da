#pragma once
// Whole-file reading and replacing for small files that must never be left half written.
#include <functional>
#include <string>

enum class FileReadResult { Read, Missing, Failed };

// A settings file is a few hundred bytes; a larger one than this is no settings file and is not read.
constexpr long long kMaxSmallFileBytes = 1 << 20;

// The file `path` names: itself, or for a symbolic link its target, which must lie inside the
// folder that holds the link (the folder may be shared, and a link from elsewhere must not make
// the program read or write outside it). False for a link leading outside or nowhere.
bool ResolveWithinFolder(const std::string& path, std::string& target);

// Reads the regular file at `path` into `bytes`. Missing: no such file. Failed: anything else that
// is not a readable regular file (a directory, a device, an I/O error, a link leading outside its
// folder, a file larger than kMaxSmallFileBytes).
FileReadResult ReadWholeFile(const std::string& path, std::string& bytes);

// True when `path` names a file that may be replaced: a regular file with at least one write bit
// (honoured for root too, who would otherwise write anywhere), or no file yet, in a directory with a
// write bit. A symbolic link is followed within its folder (ResolveWithinFolder); `target`
// receives the file to replace.
bool MayReplaceFile(const std::string& path, std::string& target);

// Writes `bytes` to a temporary file beside `target`, flushes it to the disk and renames it over
// `target`, keeping the permission bits and owner of the file it replaces. On any failure the old
// file stays as it was and the temporary file is removed.
bool ReplaceFileAtomically(const std::string& target, const std::string& bytes);

// The same for a file written as it is made (a PDF of many pages): `write` writes the whole file to
// `fd`, the temporary file, and answers whether it did.
bool ReplaceFileAtomically(const std::string& target, const std::function<bool(int fd)>& write);
