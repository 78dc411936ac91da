#pragma once
// The private-profile (INI) settings file: sections in square brackets, key=value, CR LF, names
// matched without regard to letter case, lines the program does not know kept as they are. Each
// write is a complete, atomic update of the file; a write that fails changes nothing and is not
// reported beyond its result.
#include <string>

class ProfileFile {
public:
    explicit ProfileFile(std::string path);

    const std::string& Path() const { return m_path; }

    // Blanks skipped, optional sign, digits up to the first non-digit; no digits gives 0; a missing
    // file, section or key, or an empty value, gives `defaultValue`. Numbers beyond 32 bits are clamped.
    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const;

    // The value's text as stored, blanks around it removed; false (and an empty `value`) when the file,
    // section or key is missing.
    bool GetProfileString(const std::string& section, const std::string& key, std::string& value) const;

    // False, with the file unchanged, when it cannot be written or when a name or value could not be
    // stored as one line (a line break or zero byte, "]" in a section name, "=" in a key name).
    bool WriteProfileInt(const std::string& section, const std::string& key, int value) const;
    bool WriteProfileString(const std::string& section, const std::string& key,
                            const std::string& value) const;

private:
    std::string m_path;
};
