/*
 * Maps a key press to a diary command by key and exact modifiers; only Alt, Ctrl and Shift count,
 * so a Meta or keypad flag does not block a match.
 */
#include "DiaryKeys.h"

#include <QKeyEvent>

DiaryKey DiaryKeyOf(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods =
        key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
    if (key.key() == Qt::Key_S && mods == Qt::ControlModifier) {
        return DiaryKey::Save;
    }
    if (key.key() == Qt::Key_F3 && mods == Qt::NoModifier) {
        return DiaryKey::NextMatch;
    }
    if (key.key() == Qt::Key_F3 && mods == Qt::ShiftModifier) {
        return DiaryKey::PreviousMatch;
    }
    return DiaryKey::None;
}
