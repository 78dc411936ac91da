/*
 * Gives tests a scratch directory that is created with a unique name under the system temp path
 * and deleted with all its contents on destruction, plus whole-file byte writes and reads and a
 * sorted directory listing, all done with the standard library and POSIX alone.
 */
#include "StoreTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

TemporaryDirectory::TemporaryDirectory() {
    // mkdtemp fills in the trailing XXXXXX in place, so it needs a writable buffer that ends in
    // exactly those six characters; data() on a non-const string gives one.
    std::string pattern = (std::filesystem::temp_directory_path() / "hiyomicho-store-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    // The error_code overload keeps the destructor from throwing, even when the directory is
    // already gone.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // Truncating makes the file hold exactly `bytes`, so an empty string leaves an empty file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // Stream buffer iterators copy raw bytes without skipping whitespace, so zero bytes, CR and LF
    // come back as stored.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ListNames(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order; sorting lets tests compare against a literal list.
    std::sort(names.begin(), names.end());
    return names;
}
