#include "DayCopy.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view s) {
    for (const char c : s) {
        if (!IsDigit(c))
            return false;
    }
    return !s.empty();
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The leading six digits when they name a month and day that exist in some year.
std::optional<int> KeyAtStart(std::string_view name) {
    if (name.size() < 6 || !AllDigits(name.substr(0, 6)))
        return std::nullopt;
    int number = 0;
    for (std::size_t i = 0; i < 6; ++i)
        number = number * 10 + (name[i] - '0');
    const int month = number / 100 % 100;
    const int day = number % 100;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return number;
}

// "YYYYMMDD-HHMMSS", as Syncthing and this program write a moment.
bool IsCompactMoment(std::string_view s) {
    return s.size() == 15 && AllDigits(s.substr(0, 8)) && s[8] == '-' && AllDigits(s.substr(9));
}

} // namespace

namespace DayCopy {

std::string OutsideName(const std::string& dayKey, std::time_t when, int attempt) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char moment[32];
    std::strftime(moment, sizeof moment, "%Y%m%d-%H%M%S", &local);
    std::string name = dayKey + ".outside-" + moment;
    if (attempt > 0)
        name += "-" + std::to_string(attempt + 1);
    return name;
}

std::optional<int> DayOfCopy(std::string_view name) {
    const std::optional<int> key = KeyAtStart(name);
    if (!key)
        return std::nullopt;
    const std::string_view rest = name.substr(6);

    // This program's own: a moment (and perhaps a number), or a program's id, and never ".txt".
    if (StartsWith(rest, ".outside-")) {
        const std::string_view tail = rest.substr(9);
        if (!IsCompactMoment(tail.substr(0, 15)))
            return std::nullopt;
        return tail.size() == 15 || (tail[15] == '-' && AllDigits(tail.substr(16))) ? key : std::nullopt;
    }
    if (StartsWith(rest, ".kept-"))
        return rest.size() > 6 && !EndsWith(rest, ".txt") ? key : std::nullopt;

    if (!EndsWith(rest, ".txt"))
        return std::nullopt;
    const std::string_view middle = rest.substr(0, rest.size() - 4);
    // Syncthing: ".sync-conflict-YYYYMMDD-HHMMSS-<device>" between the name and its extension.
    if (StartsWith(middle, ".sync-conflict-")) {
        const std::string_view tail = middle.substr(15);
        return tail.size() > 16 && IsCompactMoment(tail.substr(0, 15)) && tail[15] == '-' ? key
                                                                                          : std::nullopt;
    }
    // Nextcloud and Dropbox: " (… conflicted copy …)" between the name and its extension.
    if (StartsWith(middle, " (") && EndsWith(middle, ")") &&
        middle.find("conflicted copy") != std::string_view::npos)
        return key;
    return std::nullopt;
}

} // namespace DayCopy
