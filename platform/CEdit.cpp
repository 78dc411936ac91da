/*
 * Hands the box's byte text to and from the BodyEdit widget bound to it; with no such widget
 * bound, the setters do nothing and reads give empty text and length 0.
 */
#include "CEdit.h"

#include "BodyEdit.h"

BodyEdit* CEdit::Edit() const {
    // Null when no widget is bound or when the bound widget is not a BodyEdit.
    return qobject_cast<BodyEdit*>(GetSafeHwnd());
}

void CEdit::SetText(const std::string& bytes) {
    if (BodyEdit* edit = Edit()) {
        edit->setBytes(bytes);
    }
}

void CEdit::ClearText() {
    if (BodyEdit* edit = Edit()) {
        edit->clearUndoably();
    }
}

std::string CEdit::GetText() const {
    const BodyEdit* edit = Edit();
    return edit != nullptr ? edit->bytes() : std::string();
}

std::size_t CEdit::GetTextLength() const {
    const BodyEdit* edit = Edit();
    return edit != nullptr ? edit->byteLength() : 0;
}
