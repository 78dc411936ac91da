#pragma once
// Message boxes, through one entry point that tests can answer.
#include "Messages.h"

#include <QString>

#include <functional>

class QWidget;

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONSTOP = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

constexpr int IDOK_BUTTON = 1; // the same numbers as the dialog commands IDOK, IDCANCEL, IDYES, IDNO
constexpr int IDCANCEL_BUTTON = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal box owned by `owner` (disabled while the box is open; may be null) and returns the
// button chosen: IDOK for MB_OK, IDYES or IDNO for MB_YESNO, and also IDCANCEL_BUTTON for
// MB_YESNOCANCEL. Yes is the default button. A Yes/No box has no cancel, so Escape and its close
// request do nothing; in a Yes/No/Cancel box both are Cancel.
int MessageBox(QWidget* owner, const QString& text, const QString& caption, UINT flags);

// Replaces the box by a function that gets what the box would show and returns the button; an
// empty function restores the real box.
using MessageBoxHook = std::function<int(const QString& text, const QString& caption, UINT flags)>;
void SetMessageBoxHook(MessageBoxHook hook);
