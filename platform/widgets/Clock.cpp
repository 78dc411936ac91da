/*
 * Returns the date tests inject when one is set, else the system's current date; nullopt restores
 * the real date.
 */
#include "Clock.h"

namespace {
std::optional<QDate>& injectedToday() {
    static std::optional<QDate> date;
    return date;
}
} // namespace

namespace Clock {

QDate today() {
    if (const auto& date = injectedToday())
        return *date;
    return QDate::currentDate();
}

void setTodayForTests(std::optional<QDate> date) {
    injectedToday() = date;
}

} // namespace Clock
