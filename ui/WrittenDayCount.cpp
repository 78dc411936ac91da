#include "WrittenDayCount.h"

#include "Clock.h"
#include "WrittenDays.h"

int CountWrittenDays(const std::string& directory, QDate first, QDate last,
                     const std::optional<EditedRangeDay>& edited) {
    if (!first.isValid() || !last.isValid() || first > last) {
        return 0;
    }
    // A day file comes once, in the year nearest today, as the range's days are read.
    const WrittenDays written = WrittenDays::List(directory, Clock::today().year());
    int count = 0;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const int key = (day.year() % 100) * 10000 + day.month() * 100 + day.day();
        const bool editedHere = edited && edited->keyNumber == key && !edited->bytes.empty();
        count += editedHere || written.Has(day.year(), day.month(), day.day()) ? 1 : 0;
    }
    return count;
}
