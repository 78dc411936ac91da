#pragma once
// Sizing strings that are about to be overwritten whole (a loaded file, a converted text).
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>

// Resizes `s` to `size` elements. A buffer of many megabytes is asked to be backed by huge pages
// first: filling a fresh one otherwise takes a page fault per 4 KiB, and on a virtual machine those
// faults cost several times the work done on the bytes themselves.
template <typename CharT> void ResizeForOverwrite(std::basic_string<CharT>& s, std::size_t size) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    s.reserve(size);
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(s.data());
    const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + s.capacity() * sizeof(CharT)) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // advice only
    s.resize(size);
}
