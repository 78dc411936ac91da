#pragma once
// Asks for a new password twice (and, to change it, the old one first), in a window of its own;
// the two must match and may not be empty.
#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;

class NewPasswordWindow : public QDialog {
public:
    NewPasswordWindow(const QString& title, const QString& explanation, bool askOld, QWidget* parent);

    // The old (empty unless asked) and the new password, or none on キャンセル.
    std::optional<std::pair<std::string, std::string>> Ask();

    QLineEdit* oldField() const { return m_old; }
    QLineEdit* newField() const { return m_new; }
    QLineEdit* repeatField() const { return m_repeat; }
    QLabel* messageLabel() const { return m_message; }

private:
    void Check();

    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_repeat = nullptr;
    QLabel* m_message = nullptr;
};
