#pragma once
// The diary's multi-line text box. Its text is held exactly as the day file's bytes would be
// (see TextCodec): setBytes()/bytes() round-trip every byte sequence. userEdited() is raised only
// for the user's edits (typing, deleting, cutting, pasting, undoing), never for text the program
// sets and never for an input method's preedit.
#include <QPlainTextEdit>

#include <cstddef>
#include <string>

class BodyEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit BodyEdit(QWidget* parent = nullptr);

    void setBytes(const std::string& bytes); // the program's text: no userEdited()
    std::string bytes() const;
    std::size_t byteLength() const; // what a save would write

signals:
    void userEdited();
};
