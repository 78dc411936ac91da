#pragma once
// The information panel's figures: a size label from a byte count, a count of day files from a
// directory listing, a count label from a count. Labels are UTF-8 for the window.
#include <cstddef>
#include <string>

namespace InfoPanel {

// "ファイルサイズ： " + size + " byte"
std::string SizeLabel(std::size_t sizeInBytes);

// "日記数： " + count + " file"
std::string CountLabel(std::size_t count);

// Entries of `directory` whose names end in ".txt" in any letter case, that are not directories and
// whose name is not exactly "readme.txt" (hidden files count). An unreadable directory gives 0.
std::size_t CountDayFiles(const std::string& directory);

} // namespace InfoPanel
