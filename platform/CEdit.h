#pragma once
// The multi-line text box bound to a dialog's member. Its text is bytes, exactly as a day file
// holds them.
#include "CWnd.h"

#include <cstddef>
#include <string>

class BodyEdit;

class CEdit : public CWnd {
public:
    BodyEdit* Edit() const;
    // The program's own text: raises no EN_CHANGE.
    void SetText(const std::string& bytes);
    // Empties the box as the program's own change (no EN_CHANGE) that the user can undo.
    void ClearText();
    std::string GetText() const;
    // The text's length in bytes: what a save of GetText() writes.
    std::size_t GetTextLength() const;
};
