#pragma once
// The diary's multi-line text box. Its text is held exactly as the day file's bytes would be
// (see TextCodec): setBytes()/bytes() round-trip every byte sequence. userEdited() is raised only
// for the user's edits (typing, deleting, cutting, pasting, undoing), never for text the program
// sets and never for an input method's preedit.
//
// Lines do not wrap; the view follows the caret sideways without a horizontal scroll bar. Return
// and Shift+Return both start a new paragraph (CR LF in the bytes); Tab moves the focus; Escape is
// left to the parent widgets. Text that enters by typing, pasting, dropping or an input method is
// passed through TextCodec::SanitizeInput, so what the box shows is what a save writes.
#include <QPlainTextEdit>
#include <QTextBlock>

#include <cstddef>
#include <string>

class KeptByteHighlighter;

class BodyEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit BodyEdit(QWidget* parent = nullptr);

    void setBytes(const std::string& bytes); // the program's text: no userEdited()
    // The program's emptying of the box: no userEdited() either, but one step that undo (Ctrl+Z,
    // the menu's 元に戻す) takes back, as it does the user's edits.
    void clearUndoably();
    std::string bytes() const;
    std::size_t byteLength() const; // what a save would write
    // From now on, what an input method commits is not the person's text: its window is closing,
    // and some input methods (fcitx5) commit what they were composing when they are reset or lose
    // the focus, where others (ibus) drop it.
    void dropInputMethodCommits() { m_dropInputMethodCommits = true; }

signals:
    void userEdited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onTextChanged();
    void handleKey(QKeyEvent* event);
    // Runs one user action, holding back the editor's change reports until it is over; true when
    // the text changed.
    template <class Action> bool asOneEdit(Action&& action);
    void keepLayoutOfLongBlock(const QTextBlock& block);

    KeptByteHighlighter* m_keptByteHighlighter = nullptr;
    bool m_settingText = false;
    bool m_dropInputMethodCommits = false;
    bool m_inUserAction = false;
    bool m_changedDuringUserAction = false;
};
