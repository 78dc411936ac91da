#pragma once
// Every message a window handles runs inside this guard: a file error (or any other exception)
// that leaves the handler skips the rest of it, is shown in the error box, and the window goes on.
#include <QString>

#include <functional>

class CWnd;

// False when `body` ended by an exception (already shown).
bool RunGuarded(CWnd* window, const std::function<void()>& body);

// The error box: stop icon, OK, captioned with the program's display name.
void ShowErrorBox(CWnd* window, const QString& text);
