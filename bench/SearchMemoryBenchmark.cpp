// The search cache's resident memory over many large copies: a folder of 100 sync conflict copies of
// 5 MB each and 3,000 small ones beside 365 day files, searched twice (the second search from what
// the cache kept). Prints the resident set (VmRSS) before the first search, after it and after the
// second, and the bytes the cache keeps.
#include "DaySearch.h"
#include "DayTextCache.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char** argv) {
    std::string dir =
        argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "hiyomicho-mem-XXXXXX").string();
    if (argc <= 1 && ::mkdtemp(dir.data()) == nullptr)
        return 1;
    // Code page 932 text: "今日は学校" and ASCII between, as a long diary would hold.
    std::string line = "\x8d\xa1\x93\xfa\x82\xcd\x8a\x77\x8d\x5a some words of the day\r\n";
    std::string big;
    while (big.size() < (5u << 20))
        big += line;
    char name[96];
    for (int i = 0; i < 365; ++i) {
        std::snprintf(name, sizeof name, "/26%02d%02d.txt", i / 28 % 12 + 1, i % 28 + 1);
        Write(dir + name, line);
    }
    for (int i = 0; i < 100; ++i) {
        std::snprintf(name, sizeof name, "/2612%02d.sync-conflict-20261213-04%04d-DEV.txt", i % 28 + 1, i);
        Write(dir + name, big);
    }
    for (int i = 0; i < 3000; ++i) {
        std::snprintf(name, sizeof name, "/2611%02d.sync-conflict-20261213-%06d-DEV.txt", i % 28 + 1, i);
        Write(dir + name, line + line);
    }
    const long before = ResidentKiB();
    DaySearch search(dir);
    const std::size_t firstFound = search.Search(u"学校", 2026, std::nullopt).days.size();
    const long afterFirst = ResidentKiB();
    const std::size_t againFound = search.Search(u"学校", 2026, std::nullopt).days.size();
    const long afterSecond = ResidentKiB();
    std::printf(
        "resident before %ld MiB, after the first search %ld MiB, after the second %ld MiB; found %zu "
        "and %zu\n",
        before / 1024, afterFirst / 1024, afterSecond / 1024, firstFound, againFound);
    if (argc <= 1)
        std::filesystem::remove_all(dir);
    return 0;
}
