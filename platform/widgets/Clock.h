#pragma once
// "Today" for the calendar, replaceable so that tests never depend on the real date.
#include <QDate>
#include <optional>

namespace Clock {
QDate today();
void setTodayForTests(std::optional<QDate> date);
} // namespace Clock
