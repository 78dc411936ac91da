/*
 * Paints every run of kept-byte characters in a paragraph with one dark-red-on-pink format, set in
 * the constructor and applied to each block Qt asks to highlight.
 */
#include "KeptByteHighlighter.h"

#include "TextCodec.h"

KeptByteHighlighter::KeptByteHighlighter(QObject* parent) : QSyntaxHighlighter(parent) {
    m_format.setBackground(QColor(0xFF, 0xB0, 0xB0));
    m_format.setForeground(QColor(0x90, 0x00, 0x00));
}

void KeptByteHighlighter::highlightBlock(const QString& text) {
    const qsizetype size = text.size();
    const QChar* chars = text.constData();
    for (qsizetype i = 0; i < size;) {
        if (!TextCodec::IsKeptByteCharacter(chars[i].unicode())) {
            ++i;
            continue;
        }
        // Extends to the run's end so one setFormat covers it: three kept bytes from position 4
        // give setFormat(4, 3).
        qsizetype end = i + 1;
        while (end < size && TextCodec::IsKeptByteCharacter(chars[end].unicode()))
            ++end;
        setFormat(static_cast<int>(i), static_cast<int>(end - i), m_format);
        i = end;
    }
}
