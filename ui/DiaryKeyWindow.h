#pragma once
// The window that asks for a locked diary's password, titled "日記の鍵": a password field, OK and
// キャンセル. OK hands the password to `unlock` (which mounts the diary); a wrong password says so
// under the field and asks again, and a failure (no engine, no FUSE) is told in an error box and
// ends the window as キャンセル does. The window never keeps the password: the field is emptied
// after every try.
#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class DiaryKeyWindow : public QDialog {
public:
    enum class Answer { Unlocked, WrongPassword, Failed };
    // `message`: why, when Failed.
    using Unlock = std::function<Answer(const std::string& password, std::string& message)>;

    DiaryKeyWindow(const QString& diaryName, Unlock unlock, QWidget* parent = nullptr);

    // Shows the window until the diary is unlocked (true) or the person gives up (false).
    bool Ask();

    QLineEdit* passwordField() const { return m_password; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* okButton() const { return m_ok; }

private:
    void TryPassword();

    Unlock m_unlock;
    QLineEdit* m_password = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_ok = nullptr;
};
