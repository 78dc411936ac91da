/*
 * Read-only top-level viewer for one copy's text, placed over the diary window and closed by
 * Escape.
 */
#include "CopyViewer.h"

#include "TextFolding.h"

#include <QKeyEvent>
#include <QScreen>

namespace {
constexpr int kWidth = 520;
constexpr int kHeight = 400;
} // namespace

CopyViewer::CopyViewer(QWidget* owner, QWidget* over, const QString& copyName, const QString& text)
    : QPlainTextEdit(owner) {
    // The Window flag makes it a top-level window while still owned by `owner`, so it goes when
    // the owner is destroyed.
    setWindowFlag(Qt::Window);
    // Closing, including by Escape, deletes the viewer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("ひよみ帳 - ") + copyName);
    setAccessibleName(copyName);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setPlainText(text);
    resize(kWidth, kHeight);
    PlaceOver(over);
}

void CopyViewer::PlaceOver(QWidget* over) {
    if (over == nullptr) {
        return;
    }
    // Centred on the diary window, inside the screen that shows it.
    const QRect frame = over->window()->frameGeometry();
    QRect place(QPoint(0, 0), size());
    place.moveCenter(frame.center());
    if (const QScreen* screen = over->window()->screen()) {
        const QRect work = screen->availableGeometry();
        // The max keeps the clamp's upper bound at least the lower one when the viewer is wider or
        // taller than the screen, pinning it to the left or top edge.
        place.moveLeft(
            std::clamp(place.left(), work.left(), std::max(work.left(), work.right() - place.width())));
        place.moveTop(
            std::clamp(place.top(), work.top(), std::max(work.top(), work.bottom() - place.height())));
    }
    move(place.topLeft());
}

void CopyViewer::SelectFirstMatch(const std::u16string& foldedQuery) {
    if (foldedQuery.empty()) {
        return;
    }
    // The span's start and length are UTF-16 unit offsets into this raw text and are used directly
    // as cursor positions.
    const QString raw = document()->toRawText();
    const TextFolding::Span span =
        TextFolding::FindFirst(std::u16string_view(reinterpret_cast<const char16_t*>(raw.utf16()),
                                                   static_cast<std::size_t>(raw.size())),
                               foldedQuery);
    // A zero-length span means no match; the cursor and scroll position are then left untouched.
    if (span.length == 0) {
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(span.start));
    cursor.setPosition(static_cast<int>(span.start + span.length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CopyViewer::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape (keypad flag ignored) closes; every other key goes to the normal
    // read-only handling.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        close();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
