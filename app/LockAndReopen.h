#pragma once
// The locking that the window menu asked for, once the diary window has closed: the plain diary
// becomes a locked one (PlainDiaryLocker), the master key is shown once, and the program starts
// again on the diary, which then asks for its password. A failure says why and opens the diary,
// unchanged, again.
#include <string>

void LockAndReopen(const std::string& diaryFolder);
