#pragma once
// The sizes the person gave the tool windows (print, export), kept for the next session in a small
// file of the machine's own beside its settings file: never in the diary folder, which a sync tool
// carries to screens of other sizes, and not in the settings file, whose keys are the diary
// window's. One line a window, "name=WIDTHxHEIGHT"; anything else in the file is ignored.
#include <optional>
#include <string>

namespace WindowSizes {

struct Size {
    int width = 0;
    int height = 0;
};

// $XDG_CONFIG_HOME/hiyomicho/windows.ini (as the machine's settings file); empty when there is none.
std::string Path();

// The size kept for `name`; none when the file, the line or a sane size is missing.
std::optional<Size> Read(const std::string& path, const std::string& name);

// Keeps `size` for `name`, the other windows' lines as they were; makes the folder (0700) when
// missing. False when the file could not be written.
bool Write(const std::string& path, const std::string& name, Size size);

} // namespace WindowSizes
