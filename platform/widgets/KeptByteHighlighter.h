#pragma once
// Gives the characters that stand for kept bytes (see TextCodec) a format of their own, so that a
// byte that is no character of the code page shows as a coloured cell instead of vanishing.
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class KeptByteHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // Colours nothing until it is given a document.
    explicit KeptByteHighlighter(QObject* parent);

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat m_format;
};
