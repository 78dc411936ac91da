#include "BodyEdit.h"

#include "KeptByteHighlighter.h"
#include "TextCodec.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

std::u16string_view view(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString sanitized(const QString& text) {
    const std::u16string clean = TextCodec::SanitizeInput(view(text));
    return QString::fromUtf16(clean.data(), static_cast<qsizetype>(clean.size()));
}

bool isReturnKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Tab stops every eight average characters, as a multi-line edit control of a dialog has them.
constexpr int kTabStopCharacters = 8;

// Qt lays a paragraph out whole at every change and, unless told to keep it, throws the shaped
// glyphs away at once, so that placing the caret and painting shape the paragraph twice more. For a
// line of a megabyte each shaping takes hundreds of milliseconds; paragraphs from this length on keep
// their layout (tens of bytes per character, only while they are laid out).
constexpr int kLongBlockCharacters = 4096;

// The code page holds no script that needs shaping, and a font that asks for none is laid out from
// its character map and advances alone, several times faster for long lines; scripts that do need
// shaping are shaped all the same.
QFont layoutFont(QFont font) {
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

} // namespace

BodyEdit::BodyEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setTabStopDistance(QFontMetricsF(font()).averageCharWidth() * kTabStopCharacters);
    document()->setDefaultFont(layoutFont(font()));
    m_keptByteHighlighter = new KeptByteHighlighter(this);
    connect(this, &QPlainTextEdit::textChanged, this, &BodyEdit::onTextChanged);
    // Reported before the document is laid out again, so the changed paragraph keeps its new layout.
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        keepLayoutOfLongBlock(document()->findBlock(from));
        if (added > 0)
            keepLayoutOfLongBlock(document()->findBlock(from + added));
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { keepLayoutOfLongBlock(textCursor().block()); });
}

void BodyEdit::keepLayoutOfLongBlock(const QTextBlock& block) {
    if (!block.isValid() || block.length() < kLongBlockCharacters)
        return;
    QTextLayout* layout = block.layout();
    if (layout != nullptr && !layout->cacheEnabled())
        layout->setCacheEnabled(true);
}

void BodyEdit::setBytes(const std::string& bytes) {
    // The decoded text holds no CR or LF (line breaks are U+2029 and U+2028), and setPlainText
    // keeps both separators as they are, so toRawText() gives back exactly this text.
    const std::u16string text = TextCodec::Decode(bytes);
    const QScopedValueRollback settingText(m_settingText, true);
    // Colouring visits every paragraph of the text, a third of the time of showing a day, so it is
    // only on while the text holds kept bytes; nothing typed or pasted makes one. It is switched
    // on or off over an empty box: a highlighter given a text would colour it at the next turn of
    // the event loop, and the document would report that as a change.
    const bool hasKeptBytes = std::any_of(text.begin(), text.end(), TextCodec::IsKeptByteCharacter);
    if (hasKeptBytes != (m_keptByteHighlighter->document() != nullptr)) {
        setPlainText(QString());
        m_keptByteHighlighter->setDocument(hasKeptBytes ? document() : nullptr);
    }
    setPlainText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void BodyEdit::clearUndoably() {
    const QScopedValueRollback settingText(m_settingText, true);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
}

std::string BodyEdit::bytes() const {
    return TextCodec::Encode(view(document()->toRawText()));
}

std::size_t BodyEdit::byteLength() const {
    return TextCodec::EncodedLength(view(document()->toRawText()));
}

void BodyEdit::onTextChanged() {
    if (m_settingText)
        return;
    if (m_inUserAction) {
        m_changedDuringUserAction = true;
        return;
    }
    emit userEdited();
}

template <class Action> bool BodyEdit::asOneEdit(Action&& action) {
    if (m_inUserAction) {
        action(); // part of an action already under way, which reports the change
        return false;
    }
    m_changedDuringUserAction = false;
    {
        const QScopedValueRollback inUserAction(m_inUserAction, true);
        action();
    }
    return std::exchange(m_changedDuringUserAction, false);
}

void BodyEdit::keyPressEvent(QKeyEvent* event) {
    if (asOneEdit([&] { handleKey(event); }))
        emit userEdited();
}

void BodyEdit::handleKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (isReturnKey(event->key()) &&
        !(modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier))) {
        // Every Return is a paragraph break (CR LF); the editor's own Shift+Return would insert a
        // line separator, which is a lone LF in the file. On an empty line the editor first resets
        // the paragraph's format and then breaks it, two changes that are one step to undo.
        QKeyEvent plain(event->type(), event->key(), modifiers & Qt::KeypadModifier, QStringLiteral("\r"),
                        event->isAutoRepeat(), event->count());
        QTextCursor step = textCursor();
        step.beginEditBlock();
        QPlainTextEdit::keyPressEvent(&plain);
        step.endEditBlock();
        event->setAccepted(plain.isAccepted());
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty()) {
        const QString clean = sanitized(text);
        if (clean != text) {
            QKeyEvent replaced(event->type(), event->key(), modifiers, event->nativeScanCode(),
                               event->nativeVirtualKey(), event->nativeModifiers(), clean,
                               event->isAutoRepeat(), event->count());
            QPlainTextEdit::keyPressEvent(&replaced);
            event->setAccepted(replaced.isAccepted());
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

// A preedit changes only the layout of the caret's block, yet the document reports it as a change:
// such reports are dropped, and one userEdited() follows an event that commits or removes text.
void BodyEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (m_dropInputMethodCommits) {
        QInputMethodEvent cleared; // takes the composition off the screen, changes no text
        QPlainTextEdit::inputMethodEvent(&cleared);
        event->accept();
        return;
    }
    const bool altersText = !event->commitString().isEmpty() || event->replacementLength() != 0;
    const bool changed = asOneEdit([&] {
        const QString commit = event->commitString();
        const QString clean = commit.isEmpty() ? commit : sanitized(commit);
        if (clean != commit) {
            QInputMethodEvent replaced(event->preeditString(), event->attributes());
            replaced.setCommitString(clean, event->replacementStart(), event->replacementLength());
            QPlainTextEdit::inputMethodEvent(&replaced);
            event->setAccepted(replaced.isAccepted());
        } else {
            QPlainTextEdit::inputMethodEvent(event);
        }
    });
    if (altersText && changed)
        emit userEdited();
}

void BodyEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText())
        return;
    // Only the plain text is taken, cleaned as typed text is.
    QMimeData clean;
    clean.setText(sanitized(source->text()));
    if (asOneEdit([&] { QPlainTextEdit::insertFromMimeData(&clean); }))
        emit userEdited();
}

// Moving text by dragging it within the box removes it here and inserts it there: one edit.
void BodyEdit::dropEvent(QDropEvent* event) {
    if (asOneEdit([&] { QPlainTextEdit::dropEvent(event); }))
        emit userEdited();
}

void BodyEdit::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        document()->setDefaultFont(layoutFont(font()));
        setTabStopDistance(QFontMetricsF(font()).averageCharWidth() * kTabStopCharacters);
    }
}
