/*
 * Creates a uniquely named directory under the system temporary path and removes it with
 * everything in it when the object is destroyed. Files inside are addressed by plain names that
 * file() joins onto the path, and write(), read() and entries() all go through that. Copying is
 * deleted so that only one object ever removes a given directory.
 */
#pragma once
// A fresh directory under /tmp for one test, removed with everything in it afterwards.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing six X characters in place, which is why the pattern is
        // kept in a mutable string and passed through data().
        std::string pattern = (std::filesystem::temp_directory_path() / "hiyomicho-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            // Throwing here means no object ever exists with an unset path, so the destructor
            // never removes an empty path.
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~TempDir() {
        // This is the error_code overload, so a failed removal is ignored and the destructor never
        // throws.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // Only joins the strings; the file is neither created nor checked.
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        // The existing contents are truncated and replaced whole. If the file cannot be opened,
        // nothing is written and no error is reported.
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        // A file that is missing or unreadable gives an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        // The order of the names is whatever the file system yields. The iterator throws if the
        // directory cannot be opened.
        for (const auto& e : std::filesystem::directory_iterator(m_path)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }

private:
    std::string m_path;
};
