#pragma once
// A few seconds' word beside the text box, drawn as the window's tooltips are, that never takes
// the keyboard: the shown day's text was replaced by another program's (and where the replaced
// text was kept, when a copy of the day holds it).
#include <QString>

#include <optional>
#include <string>

class QLabel;
class QWidget;

namespace ChangeBalloon {

// The word for the shown day `dayKey` ("110905") whose text `replaced` (none: there was no file)
// was replaced by `now` (none: the file is gone), the copies of the day in `directory` looked at.
QString TextFor(const std::string& directory, const std::string& dayKey,
                const std::optional<std::string>& replaced, const std::optional<std::string>& now);

// Shows `text` at the top right inside `textBox` for `seconds`, replacing an earlier word.
void Show(QWidget* textBox, const QString& text, int seconds = 6);

// The word shown beside `textBox`, null when none is.
QLabel* Shown(const QWidget* textBox);

} // namespace ChangeBalloon
