/*
 * A dialog with an optional current-password field and two fields for the new one. OK goes to
 * Check, which accepts only a valid entry and otherwise explains under the form while the dialog
 * stays open. Ask runs it modally, copies the passwords out and empties the fields, so the same
 * window can be asked again.
 */
#include "NewPasswordWindow.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each field hides what is typed and carries a name for screen readers, since the form labels sit
// in separate widgets.
QLineEdit* PasswordField(QWidget* parent, const QString& name) {
    auto* field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setAccessibleName(name);
    return field;
}
} // namespace

NewPasswordWindow::NewPasswordWindow(const QString& title, const QString& explanation, bool askOld,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(explanation, this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* form = new QFormLayout;
    // Without askOld, m_old stays null, and Ask and its clearing loop both test for that.
    if (askOld) {
        m_old = PasswordField(this, QStringLiteral("今のパスワード"));
        form->addRow(QStringLiteral("今のパスワード:"), m_old);
    }
    m_new = PasswordField(this, QStringLiteral("新しいパスワード"));
    m_repeat = PasswordField(this, QStringLiteral("もう一度"));
    form->addRow(QStringLiteral("新しいパスワード:"), m_new);
    form->addRow(QStringLiteral("もう一度:"), m_repeat);
    layout->addLayout(form);
    m_message = new QLabel(this);
    layout->addWidget(m_message);
    auto* buttons = new QDialogButtonBox(this);
    // OK is the default button, so Enter in any field goes to Check.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &NewPasswordWindow::Check);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(420);
}

// Checks run in order: empty, mismatch, then a line break in the password. A mismatch clears only
// the repeat field and puts focus there. The current password is not checked here; an empty one is
// passed on as it is.
void NewPasswordWindow::Check() {
    if (m_new->text().isEmpty()) {
        m_message->setText(QStringLiteral("パスワードを入れてください。"));
    } else if (m_new->text() != m_repeat->text()) {
        m_message->setText(QStringLiteral("二つのパスワードが違います。もう一度入れてください。"));
        m_repeat->clear();
        m_repeat->setFocus();
    } else if (m_new->text().contains(QLatin1Char('\n'))) {
        m_message->setText(QStringLiteral("このパスワードは使えません。"));
    } else {
        accept();
    }
}

// Returns nothing when the dialog ends any other way than through Check's accept.
std::optional<std::pair<std::string, std::string>> NewPasswordWindow::Ask() {
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // toStdString gives UTF-8, so the strings hold the password's UTF-8 bytes.
    std::pair<std::string, std::string> passwords{
        m_old != nullptr ? m_old->text().toStdString() : std::string(), m_new->text().toStdString()};
    // The null m_old of a window without it is skipped.
    for (QLineEdit* field : {m_old, m_new, m_repeat}) {
        if (field != nullptr) {
            field->clear();
        }
    }
    return passwords;
}
