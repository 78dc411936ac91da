#include "DaySearch.h"

#include "TextCodec.h"
#include "TextFolding.h"

#include <algorithm>

DaySearch::DaySearch(std::string directory, std::size_t cacheBound)
    : m_cache(std::move(directory), 2, cacheBound) {}

DaySearch::Outcome DaySearch::Search(std::u16string_view query, int currentYear,
                                     const std::optional<EditedDay>& edited) {
    Outcome outcome;
    m_cache.Refresh();
    if (edited && (!m_edited || m_edited->bytes != edited->bytes))
        m_editedFolded = TextFolding::FoldBytes(edited->bytes);
    m_edited = edited;

    const std::u16string folded = TextFolding::FoldQuery(query);
    auto consider = [&](int keyNumber, const CivilDate& date, std::u16string_view text,
                        const std::string& copy) {
        if (folded.empty())
            return;
        const std::size_t at = TextFolding::Find(text, folded);
        if (at != std::u16string_view::npos)
            outcome.days.push_back({date, keyNumber, copy, at});
    };
    for (const DayTextCache::Day* day : m_cache.Days()) {
        if (m_edited && !day->copy && day->keyNumber == m_edited->keyNumber)
            continue;
        if (!day->readable) {
            ++outcome.unreadable;
            outcome.skipped.push_back(day->fileName + ": " + day->why);
            continue;
        }
        if (const auto date = DateOfDayKey(day->keyNumber, currentYear)) {
            const std::string copy = day->copy ? day->fileName : std::string();
            if (day->dropped)
                consider(day->keyNumber, *date, m_cache.FoldedText(*day), copy);
            else
                consider(day->keyNumber, *date, day->folded, copy);
        }
    }
    if (m_edited)
        consider(m_edited->keyNumber, m_edited->date, m_editedFolded, std::string());

    std::sort(outcome.skipped.begin(), outcome.skipped.end());
    std::sort(outcome.days.begin(), outcome.days.end(), [](const Found& a, const Found& b) {
        if (a.date != b.date)
            return a.date > b.date;
        return a.copyName < b.copyName; // the day file (no name) first
    });
    return outcome;
}

std::u16string DaySearch::TextOf(int keyNumber, const std::string& copyName) const {
    if (copyName.empty() && m_edited && m_edited->keyNumber == keyNumber)
        return TextCodec::Decode(m_edited->bytes);
    const DayTextCache::Day* day = copyName.empty() ? m_cache.Find(keyNumber) : m_cache.Find(copyName);
    if (day == nullptr || !day->readable)
        return {};
    // Read again: the cache keeps only the folded text, and a row is shown for a few days at a time.
    const std::optional<std::string> bytes = m_cache.BytesNow(*day);
    return bytes ? TextCodec::Decode(*bytes) : std::u16string();
}

MatchLine DaySearch::LineOfMatch(const Found& found, std::u16string_view foldedQuery,
                                 std::size_t width) const {
    const std::string* bytes = nullptr;
    const std::u16string* folded = nullptr;
    std::optional<std::string> readAgain;
    if (found.copyName.empty() && m_edited && m_edited->keyNumber == found.keyNumber) {
        bytes = &m_edited->bytes;
        folded = &m_editedFolded;
    } else {
        const DayTextCache::Day* day =
            found.copyName.empty() ? m_cache.Find(found.keyNumber) : m_cache.Find(found.copyName);
        if (day == nullptr || !day->readable)
            return {};
        if (day->dropped) // its folded text not kept within the cache's bound: found again whole
            return LineOfFirstMatch(TextOf(found.keyNumber, found.copyName), foldedQuery, width);
        if (const std::optional<std::string> line = LineFromBreaks(*day, found.foldedStart))
            return LineOfFirstMatch(TextCodec::Decode(*line), foldedQuery, width);
        // The cache keeps the folded text only; the bytes are read again (from the page cache).
        readAgain = m_cache.BytesNow(*day);
        if (!readAgain)
            return {};
        bytes = &*readAgain;
        folded = &day->folded;
    }
    if (found.foldedStart > folded->size())
        return {};
    // The match's line is the one after as many line breaks in the bytes as the folded text has
    // before the match: a line break is one LF byte (after a CR or not), and no byte of a two-byte
    // character is ever LF.
    std::size_t breaks = static_cast<std::size_t>(
        std::count_if(folded->begin(), folded->begin() + static_cast<std::ptrdiff_t>(found.foldedStart),
                      [](char16_t c) { return c == 0x2028 || c == 0x2029; }));
    const std::string_view all(*bytes);
    std::size_t begin = 0;
    for (; breaks > 0; --breaks) {
        const std::size_t lf = all.find('\n', begin);
        if (lf == std::string_view::npos)
            return {};
        begin = lf + 1;
    }
    const std::size_t lf = all.find('\n', begin);
    std::size_t end = lf == std::string_view::npos ? all.size() : lf;
    if (lf != std::string_view::npos && end > begin && all[end - 1] == '\r')
        --end; // the CR of a CR LF belongs to the break
    return LineOfFirstMatch(TextCodec::Decode(all.substr(begin, end - begin)), foldedQuery, width);
}

std::optional<std::string> DaySearch::LineFromBreaks(const DayTextCache::Day& day, std::size_t foldedStart) const {
    if (day.foldedBreaks.empty() || foldedStart > day.folded.size())
        return std::nullopt; // one line, or breaks that did not pair up: the whole day is read
    // The match's line is the one after as many line breaks as the folded text has before it;
    // only that line's bytes are read.
    const auto breaks = static_cast<std::size_t>(
        std::lower_bound(day.foldedBreaks.begin(), day.foldedBreaks.end(), foldedStart) - day.foldedBreaks.begin());
    const std::size_t begin = breaks == 0 ? 0 : std::size_t{day.byteBreaks[breaks - 1]} + 1;
    const std::size_t end = breaks < day.byteBreaks.size() ? std::size_t{day.byteBreaks[breaks]}
                                                           : static_cast<std::size_t>(day.stamp.size);
    if (end < begin)
        return std::nullopt;
    std::optional<std::string> line = m_cache.BytesNow(day, begin, end - begin);
    if (line && !line->empty() && line->back() == '\r' && breaks < day.byteBreaks.size())
        line->pop_back(); // the CR of a CR LF belongs to the break
    return line;
}

MatchLine LineOfFirstMatch(std::u16string_view text, std::u16string_view foldedQuery, std::size_t width) {
    const TextFolding::Span match = TextFolding::FindFirst(text, foldedQuery);
    if (match.length == 0)
        return {};
    auto isBreak = [](char16_t c) { return c == 0x2029 || c == 0x2028; };
    std::size_t begin = match.start;
    while (begin > 0 && !isBreak(text[begin - 1]))
        --begin;
    std::size_t end = match.start + match.length;
    while (end < text.size() && !isBreak(text[end]))
        ++end;

    MatchLine line;
    const std::size_t lead = width / 3;
    if (match.start - begin > lead) {
        begin = match.start - lead;
        line.text = u"…";
    }
    const std::size_t shownEnd = std::max(match.start + match.length, std::min(end, begin + width));
    line.matchStart = line.text.size() + (match.start - begin);
    line.matchLength = match.length;
    for (std::size_t i = begin; i < shownEnd; ++i) {
        const char16_t c = text[i];
        line.text += TextCodec::IsKeptByteCharacter(c) ? u'\uFFFD' : c == u'\t' ? u' ' : c;
    }
    if (shownEnd < end)
        line.text += u"…";
    return line;
}
