#include "BodyEdit.h"

#include "KeptByteHighlighter.h"
#include "TextCodec.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTextDocument>

#include <string_view>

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

} // namespace

BodyEdit::BodyEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setTabStopDistance(QFontMetricsF(font()).averageCharWidth() * kTabStopCharacters);
    new KeptByteHighlighter(document());
    connect(this, &QPlainTextEdit::textChanged, this, &BodyEdit::onTextChanged);
}

void BodyEdit::setBytes(const std::string& bytes) {
    // The decoded text holds no CR or LF (line breaks are U+2029 and U+2028), and setPlainText
    // keeps both separators as they are, so toRawText() gives back exactly this text.
    const std::u16string text = TextCodec::Decode(bytes);
    const QScopedValueRollback settingText(m_settingText, true);
    setPlainText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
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
    if (m_inInputMethodEvent) {
        m_changedDuringInputMethodEvent = true;
        return;
    }
    emit userEdited();
}

void BodyEdit::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (isReturnKey(event->key()) &&
        !(modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier))) {
        // Every Return is a paragraph break (CR LF); the editor's own Shift+Return would insert a
        // line separator, which is a lone LF in the file.
        QKeyEvent plain(event->type(), event->key(), modifiers & Qt::KeypadModifier, QStringLiteral("\r"),
                        event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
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
    const bool altersText = !event->commitString().isEmpty() || event->replacementLength() != 0;
    m_changedDuringInputMethodEvent = false;
    {
        const QScopedValueRollback inInputMethodEvent(m_inInputMethodEvent, true);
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
    }
    if (altersText && m_changedDuringInputMethodEvent)
        emit userEdited();
}

void BodyEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText())
        return;
    // Only the plain text is taken, cleaned as typed text is.
    QMimeData clean;
    clean.setText(sanitized(source->text()));
    QPlainTextEdit::insertFromMimeData(&clean);
}

void BodyEdit::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        setTabStopDistance(QFontMetricsF(font()).averageCharWidth() * kTabStopCharacters);
}
