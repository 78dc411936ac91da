#pragma once
// Finds the days whose text holds a query, as TextFolding compares them: every day file of the
// directory and the copies that belong to a day (kept in a DayTextCache between searches), except
// the day being edited, whose text is given instead. Newest day first, one result per day and one
// per copy.
#include "DayKeyDate.h"
#include "DayTextCache.h"

#include <optional>
#include <string>
#include <vector>

// A line of a text, around a match, for showing a result.
struct MatchLine {
    std::u16string text;
    std::size_t matchStart = 0; // in `text`
    std::size_t matchLength = 0;
};

class DaySearch {
public:
    // The day being edited: its text counts instead of its day file.
    struct EditedDay {
        int keyNumber = 0;
        CivilDate date; // the day it is shown as
        std::string bytes;
    };

    struct Found {
        CivilDate date;
        int keyNumber = 0;
        std::string copyName;        // empty: the day file (or the edited text); else a copy of the day
        std::size_t foldedStart = 0; // the first match, in the day's folded text
    };

    struct Outcome {
        std::vector<Found> days;          // newest first; a day's copies after it, by name
        std::size_t unreadable = 0;       // day files that could not be read or are not text
        std::vector<std::string> skipped; // each of those: "name: why", by name
    };

    explicit DaySearch(std::string directory, std::size_t cacheBound = DayTextCache::kDefaultBound);

    // Brings the kept texts up to date and searches them. An empty query finds nothing.
    // `currentYear` places each two-digit key in its century (DateOfDayKey).
    Outcome Search(std::u16string_view query, int currentYear, const std::optional<EditedDay>& edited);

    // Makes the next search look at every day file again, not only at those reported changed.
    void CheckEveryFile() { m_cache.CheckEveryFile(); }

    // The text of a found day (or of its copy) as it was searched, for showing the match; empty
    // when unknown.
    std::u16string TextOf(int keyNumber, const std::string& copyName = {}) const;

    // The line of a found day (or copy) around the match the search recorded, as LineOfFirstMatch
    // gives it, made from that line alone: a day of many megabytes is neither decoded nor folded
    // again for its row.
    MatchLine LineOfMatch(const Found& found, std::u16string_view foldedQuery, std::size_t width) const;

private:
    // The bytes of the line at `foldedStart` of a kept day, from its line breaks; none when they
    // are not known or the file changed since it was read.
    std::optional<std::string> LineFromBreaks(const DayTextCache::Day& day, std::size_t foldedStart) const;

    DayTextCache m_cache;
    std::optional<EditedDay> m_edited;
    std::u16string m_editedFolded;
};

// The line of `text` that holds the first match of the folded query, cut to about `width`
// characters around the match (an ellipsis marks a cut), with kept bytes shown as U+FFFD.
MatchLine LineOfFirstMatch(std::u16string_view text, std::u16string_view foldedQuery, std::size_t width);
