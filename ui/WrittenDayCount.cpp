#include "WrittenDayCount.h"

#include "WrittenDays.h"

int CountWrittenDays(const std::string& directory, QDate first, QDate last,
                     const std::optional<EditedRangeDay>& edited) {
    if (!first.isValid() || !last.isValid() || first > last) {
        return 0;
    }
    // A day file comes once however many centuries the range spans: its last century holds every
    // key the range has.
    first = std::max(first, last.addYears(-100).addDays(1));
    const WrittenDays written = WrittenDays::List(directory);
    int count = 0;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const int key = (day.year() % 100) * 10000 + day.month() * 100 + day.day();
        const bool editedHere = edited && edited->keyNumber == key && !edited->bytes.empty();
        count += editedHere || written.Has(day.year(), day.month(), day.day()) ? 1 : 0;
    }
    return count;
}
