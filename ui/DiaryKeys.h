#pragma once
// Keys that the diary window takes before the dialog's own keyboard handling, beyond Ctrl+F:
// Ctrl+S saves as in every editor, F3 and Shift+F3 step through the search's matches in the shown
// day's text (in the search window as well).
class QKeyEvent;

enum class DiaryKey { None, Save, NextMatch, PreviousMatch };

DiaryKey DiaryKeyOf(const QKeyEvent& key);
