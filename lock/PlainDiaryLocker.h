#pragma once
// Locks a plain diary: its files are copied into a new gocryptfs cipher folder beside it, each read
// back through the engine and compared byte for byte with its plain original, and only then does
// the cipher folder take the diary folder's name and are the plain files removed. Any failure
// before that leaves the plain diary exactly as it was and nothing of the attempt behind.
#include <string>

namespace PlainDiaryLocker {

struct Result {
    bool locked = false;
    std::string message;   // why not, or what is left to do by hand; Japanese
    std::string masterKey; // the engine's master key, in groups of eight digits, when locked
};

// `diaryFolder` must hold regular files only (days, copies) and must not be in use: the caller
// has closed every file of it. `password` must not be empty.
Result Lock(const std::string& diaryFolder, const std::string& password);

} // namespace PlainDiaryLocker
