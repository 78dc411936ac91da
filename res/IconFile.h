#pragma once
// Reads the directory of a standard icon file (the form an icon group is kept in here).
#include <string_view>
#include <vector>

namespace IconFile {

// The images of an icon file, in directory order, each a view into `file`. Empty when the file is not
// a well-formed icon file: wrong header, no images, or an entry that points outside the file.
std::vector<std::string_view> Images(std::string_view file);

} // namespace IconFile
