#pragma once
// The search window's work on the diary's shown text: every match of the query in it, the step
// from the text box's selection to the next or previous one, and where the search window may stand
// so that it does not hide the selected match.
#include "TextFolding.h"

#include <QPoint>
#include <QRect>

#include <optional>
#include <string_view>
#include <vector>

// Every match of a folded query (not empty) in `text`, in the text's indices, one after another
// without overlapping.
std::vector<TextFolding::Span> FindAllMatches(std::u16string_view text, std::u16string_view foldedQuery);

// From the text box's caret or selection starting at `position`: forward, the first match that
// starts after it (at it, when nothing is selected); backward, the last that starts before it.
// Round at either end; none without matches.
std::optional<TextFolding::Span> StepToMatch(const std::vector<TextFolding::Span>& matches,
                                             std::size_t position, bool selected, bool forward);

// Where a window of outer rectangle `window` stands without covering `match` (both in screen
// pixels): where it is when it covers nothing; otherwise beside `owner`, then below or above the
// match, each kept inside `work`. The first place that leaves the match free, or where it is.
QPoint PlaceClearOf(const QRect& window, const QRect& match, const QRect& owner, const QRect& work);
