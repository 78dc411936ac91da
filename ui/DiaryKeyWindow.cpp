/*
 * A modal password prompt for a locked diary. The OK button is enabled only while the field holds
 * text, and the box's accepted signal goes to TryPassword. TryPassword runs the Unlock callback on
 * another thread while the window keeps repainting. It then accepts, asks again under the field,
 * or shows an error box and rejects. Ask reports whether the dialog ended accepted.
 */
#include "DiaryKeyWindow.h"

#include "MessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <future>

DiaryKeyWindow::DiaryKeyWindow(const QString& diaryName, Unlock unlock, QWidget* parent)
    : QDialog(parent), m_unlock(std::move(unlock)) {
    setWindowTitle(QStringLiteral("日記の鍵"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(
        QStringLiteral("日記 %1 には鍵がかかっています。\nパスワードを入れてください。").arg(diaryName),
        this);
    layout->addWidget(prompt);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(QStringLiteral("パスワード"));
    prompt->setBuddy(m_password);
    layout->addWidget(m_password);
    m_message = new QLabel(this);
    layout->addWidget(m_message);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    // The field starts empty, so OK starts disabled; the textChanged connection below turns it on
    // and off from then on.
    m_ok->setEnabled(false);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(m_password, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_ok->setEnabled(!text.isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &DiaryKeyWindow::TryPassword);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(360);
}

bool DiaryKeyWindow::Ask() {
    return exec() == QDialog::Accepted;
}

void DiaryKeyWindow::TryPassword() {
    // Checked again here because the accepted signal may still arrive with an empty field; an
    // empty password is never handed to the callback.
    if (m_password->text().isEmpty()) {
        return;
    }
    // The text is copied out and the field cleared at once, so the field holds nothing while the
    // unlock runs or after it.
    std::string password = m_password->text().toStdString();
    m_password->clear();
    m_message->setText(QStringLiteral("日記を開いています..."));
    // Disabling the whole window and excluding user input from processEvents below together keep a
    // second OK or a キャンセル from arriving mid-unlock.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The engine takes a second or so to derive the key: the window keeps drawing meanwhile.
    std::string message;
    // The password and message are captured by reference; this is sound only because the loop
    // below waits for the future before either leaves scope.
    auto unlocking = std::async(std::launch::async, [&] { return m_unlock(password, message); });
    while (unlocking.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        // Polling every 20 ms lets paint and timer events through, so the window does not freeze
        // while the callback works.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const Answer answer = unlocking.get();
    // The copy is overwritten with zeros once the callback is done with it, before the outcome is
    // handled.
    std::fill(password.begin(), password.end(), '\0');
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    switch (answer) {
    case Answer::Unlocked:
        accept();
        break;
    case Answer::WrongPassword:
        m_message->setText(QStringLiteral("パスワードが違います。もう一度入れてください。"));
        m_password->setFocus();
        break;
    case Answer::Failed:
        m_message->clear();
        // Only in the Failed case is `message` shown; it is whatever text the callback wrote.
        // Rejecting afterwards makes Ask return false.
        MessageBox(this, QString::fromStdString(message), QStringLiteral("日記の鍵"), MB_OK | MB_ICONSTOP);
        reject();
        break;
    }
}
