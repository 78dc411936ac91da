/*
 * Finds every match of a folded query in a text, steps from a caret or selection to the next or
 * previous match, and picks a spot for a window that leaves a match rectangle uncovered.
 * FindAllMatches folds the text once and maps each folded match back to the text's own indices, so
 * its spans are ordered and never overlap. StepToMatch depends on that order. PlaceClearOf tries
 * fixed candidate spots, and Within keeps each one inside the work area.
 */
#include "SearchMatches.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {
constexpr int kGap = 8;

// Clamps the top-left so a rectangle of `size` fits in `work`, e.g. left 0, width 1000, size width
// 300, x 900 gives min(900, 700) = 700. When the size is larger than the work area, max wins and
// the rectangle is pinned to the left or top edge. An invalid work area leaves the point
// unchanged.
QPoint Within(QPoint at, const QSize& size, const QRect& work) {
    if (!work.isValid()) {
        return at;
    }
    at.setX(std::max(work.left(), std::min(at.x(), work.left() + work.width() - size.width())));
    at.setY(std::max(work.top(), std::min(at.y(), work.top() + work.height() - size.height())));
    return at;
}
} // namespace

std::vector<TextFolding::Span> FindAllMatches(std::u16string_view text, std::u16string_view foldedQuery) {
    std::vector<TextFolding::Span> matches;
    if (foldedQuery.empty()) {
        return matches;
    }
    std::vector<std::uint32_t> origins;
    const std::u16string folded = TextFolding::Fold(text, &origins);
    const std::u16string_view all(folded);
    std::size_t from = 0;
    while (from < all.size()) {
        // `at` is relative to `from`, so it is added back below.
        const std::size_t at = TextFolding::Find(all.substr(from), foldedQuery);
        if (at == std::u16string_view::npos) {
            break;
        }
        const std::size_t begin = from + at;
        const std::size_t end = begin + foldedQuery.size();
        // The span is measured in the original text, so its length can differ from the folded
        // query's length.
        matches.push_back({origins[begin], origins[end] - origins[begin]});
        // Resuming after the match keeps matches from overlapping: "aaa" with query "aa" yields
        // one match, at 0.
        from = end;
    }
    return matches;
}

std::optional<TextFolding::Span> StepToMatch(const std::vector<TextFolding::Span>& matches,
                                             std::size_t position, bool selected, bool forward) {
    if (matches.empty()) {
        return std::nullopt;
    }
    if (forward) {
        const auto next = std::find_if(matches.begin(), matches.end(), [&](const TextFolding::Span& m) {
            // With a selection, a match must start strictly after it, so repeated steps move past
            // the selected match. A bare caret at a match's start picks that match.
            return selected ? m.start > position : m.start >= position;
        });
        // Past the last match the search wraps to the first.
        return next != matches.end() ? *next : matches.front();
    }
    const auto previous = std::find_if(matches.rbegin(), matches.rend(),
                                       [&](const TextFolding::Span& m) { return m.start < position; });
    return previous != matches.rend() ? *previous : matches.back();
}

QPoint PlaceClearOf(const QRect& window, const QRect& match, const QRect& owner, const QRect& work) {
    // A window that already leaves the match free stays where it is.
    if (!window.intersects(match)) {
        return window.topLeft();
    }
    const QSize size = window.size();
    // Tried in order: right of the owner, left of it, below the match, above it. QRect::right()
    // and bottom() are inclusive, hence the +1.
    const QPoint candidates[] = {
        {owner.right() + 1 + kGap, window.top()},
        {owner.left() - kGap - size.width(), window.top()},
        {window.left(), match.bottom() + 1 + kGap},
        {window.left(), match.top() - kGap - size.height()},
    };
    for (const QPoint& candidate : candidates) {
        const QPoint at = Within(candidate, size, work);
        if (!QRect(at, size).intersects(match)) {
            return at;
        }
    }
    // When no candidate clears the match, the window stays put.
    return window.topLeft();
}
