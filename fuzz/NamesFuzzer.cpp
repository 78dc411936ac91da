// Names and kinds of entries in a diary folder, as a sync peer may put them there: the parsing of
// copy names never takes a name for both a day and a copy, and the listing's classification opens
// only regular files (and links to them inside the folder), whatever the name.
#include "DayCopy.h"
#include "DayKeyDate.h"
#include "DiaryEntry.h"
#include "WrittenDays.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The entries are made under TMPDIR (scripts/fuzz.sh points it at its scratch folder, removed after).
enum Kind { kFile, kDirectory, kFifo, kLinkInside, kLinkOutside, kDanglingLink, kKinds };

const std::string& Root() {
    static const std::string root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "hiyomicho-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::filesystem::create_directories(pattern + "/diary/inner");
        std::filesystem::create_directories(pattern + "/outside");
        FILE* f = std::fopen((pattern + "/outside/secret").c_str(), "w");
        std::fputs("outside", f);
        std::fclose(f);
        f = std::fopen((pattern + "/diary/inner/real").c_str(), "w");
        std::fputs("inside", f);
        std::fclose(f);
        return pattern;
    }();
    return root;
}

// Worked out here, apart from the code under test.
bool IsRealDate(int year, int month, int day) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

void CheckParsing(std::string_view name) {
    const auto day = DayKeyNumberOfFileName(name);
    const auto copy = DayCopy::DayOfCopy(name);
    if (day && copy)
        std::abort(); // a day file is never a copy of itself
    if (copy) {
        int number = 0;
        for (std::size_t i = 0; i < 6; ++i)
            number = number * 10 + (name[i] - '0');
        if (number != *copy)
            std::abort();
        // This program's own copies never end in ".txt", so they are never counted as days.
        const std::string_view rest = name.substr(6);
        if ((rest.rfind(".outside-", 0) == 0 || rest.rfind(".kept-", 0) == 0) && name.size() >= 4 &&
            name.substr(name.size() - 4) == ".txt")
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckParsing(input);
    if (size < 2)
        return 0;

    // The first byte picks the kind of entry, the rest is its name (one name: no '/' or zero byte).
    const Kind kind = static_cast<Kind>(data[0] % kKinds);
    std::string name(input.substr(1, 200));
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if (name == "." || name == ".." || name == "inner")
        return 0;
    CheckParsing(name);
    // The program's own copy names round-trip, for every key of a month and day that exist.
    if (const auto key = DayKeyNumberOfFileName(name);
        key && *key / 100 % 100 >= 1 && *key / 100 % 100 <= 12 && *key % 100 >= 1 && *key % 100 <= 31) {
        const std::string stem = name.substr(0, 6);
        if (DayCopy::DayOfCopy(DayCopy::OutsideName(stem, 0, data[0])) != key)
            std::abort();
    }

    const std::string diary = Root() + "/diary";
    const std::string path = diary + "/" + name;
    int made = -1;
    switch (kind) {
    case kFile: {
        FILE* f = std::fopen(path.c_str(), "w");
        if (f != nullptr) {
            std::fputs("x", f);
            made = std::fclose(f);
        }
        break;
    }
    case kDirectory:
        made = ::mkdir(path.c_str(), 0755);
        break;
    case kFifo:
        made = ::mkfifo(path.c_str(), 0644);
        break;
    case kLinkInside:
        made = ::symlink("inner/real", path.c_str());
        break;
    case kLinkOutside:
        made = ::symlink("../outside/secret", path.c_str());
        break;
    case kDanglingLink:
        made = ::symlink("../outside/none", path.c_str());
        break;
    case kKinds:
        break;
    }
    if (made != 0)
        return 0; // a name too long for the file system

    DiaryEntry entry = DiaryEntry::Open(diary, name);
    const bool readable = kind == kFile || kind == kLinkInside;
    if (entry.IsOpen() != readable)
        std::abort();
    std::string bytes;
    if (readable && (!entry.ReadAll(bytes) || bytes != (kind == kFile ? "x" : "inside")))
        std::abort();
    if (const auto key = DayKeyNumberOfFileName(name)) {
        const int month = *key / 100 % 100;
        const int day = *key % 100;
        // Years 00 to 99 are 2000 to 2099 nearest 2050; a name of no real date (020230.txt) is
        // never a written day.
        const int year = 2000 + *key / 10000;
        if (month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
            WrittenDays::List(diary, 2050).Has(year, month, day) != (readable && IsRealDate(year, month, day)))
            std::abort();
    }

    if (kind == kDirectory)
        ::rmdir(path.c_str());
    else
        ::unlink(path.c_str());
    return 0;
}
