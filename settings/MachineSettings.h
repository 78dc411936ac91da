#pragma once
// The settings file of a diary named with --dir: the machine's own, under the user's configuration
// folder, since window placement belongs to a screen and a sync tool would carry a file in the
// diary folder to every other machine (and make conflict copies of it). The file's format is the
// described one; only its place differs.
#include <string>

namespace MachineSettings {

// $XDG_CONFIG_HOME/hiyomicho/hiyomicho.ini ($HOME/.config/... when it is unset or not absolute);
// empty when there is neither.
std::string Path();

// Makes the folder that holds `settingsFile` (mode 0700, parents as needed) and, when the file is
// missing there and `diaryFolder` still holds a settings file from before, copies that one over
// once, so that the window opens where it was. The old file stays as it is. False when the folder
// cannot be made.
bool Prepare(const std::string& settingsFile, const std::string& diaryFolder);

// Makes the folder `path` and its missing parents, each with mode 0700. True when it is a folder.
bool MakeFolders(const std::string& path);

} // namespace MachineSettings
