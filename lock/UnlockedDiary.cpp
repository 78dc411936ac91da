/*
 * Keeps at most one open locked diary in a function-local static, which Current reads and Set
 * replaces.
 */
#include "UnlockedDiary.h"

namespace {
std::optional<UnlockedDiary>& Open() {
    static std::optional<UnlockedDiary> open;
    return open;
}
} // namespace

const std::optional<UnlockedDiary>& UnlockedDiary::Current() {
    return Open();
}

void UnlockedDiary::Set(std::optional<UnlockedDiary> diary) {
    Open() = std::move(diary);
}
