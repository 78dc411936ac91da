#pragma once
// Where a diary folder's recovery files and their locks live: under $XDG_STATE_HOME/hiyomicho/
// (~/.local/state/hiyomicho/ when it is unset or not absolute), in a folder of their own for each
// diary folder, named by the diary folder's last part and a hash of its whole path. Never in the
// diary folder itself: a sync tool would carry them to other machines, where a file lock means
// nothing and a text still being typed would be offered as left by an ended program.
#include <string>

namespace RecoveryPlace {

// The place of `diaryFolder` (an absolute path), whether it exists or not; empty when there is no
// home to put it in.
std::string For(const std::string& diaryFolder);

// Whether `folder` is a directory (not a link to one) of this user's own that no one else may write
// in: only such a place is trusted with recovery files, which are offered back as the person's text.
bool IsPrivate(const std::string& folder);

// The place when it exists and may be trusted (it and the program's folder above it are private);
// empty otherwise.
std::string Trusted(const std::string& diaryFolder);

// The place, made (mode 0700, its parents as needed) when missing, and used only when it and the
// program's folder above it are private (IsPrivate); otherwise the diary folder itself, as when
// there is no home, so that what is typed is still kept somewhere. `refused`, when given, receives
// the folder that was found but not private (empty when none was).
std::string Make(const std::string& diaryFolder, std::string* refused = nullptr);

// A locked diary keeps its recovery files inside itself, where the engine encrypts them with the
// days: in a folder of its own for each machine (.hiyomicho/recovery-MACHINEID), so that a sync tool
// carries them only in encrypted form and no machine ever offers another's. From this call on,
// For() and Make() of `diaryFolder` (the mounted diary) give that folder.
void KeepInside(const std::string& diaryFolder, const std::string& machineId);

} // namespace RecoveryPlace
