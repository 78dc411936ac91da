#pragma once
// The window menu that the window system would give a captioned window: restore, move, size,
// minimise, maximise, close, then what the window appended. Each action's data is its command.
class CWnd;
class QMenu;

void FillWindowMenu(QMenu& menu, const CWnd& window);
