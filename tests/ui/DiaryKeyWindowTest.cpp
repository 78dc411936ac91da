// The 日記の鍵 window off-screen, with the unlock step as a stand-in: a wrong password is said under
// the field and asked again with the field emptied, the right one ends the window, a failure goes
// to the error box and ends it as キャンセル does, and キャンセル never tries a password.
#include "DiaryKeyWindow.h"
#include "MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Runs `steps` once the window's own loop runs; ends it afterwards whatever the steps did.
bool AskWith(DiaryKeyWindow& window, const std::function<void()>& steps) {
    QTimer::singleShot(1, [&] {
        steps();
        if (window.isVisible())
            window.done(QDialog::Rejected);
    });
    return window.Ask();
}

void Type(DiaryKeyWindow& window, const QString& password) {
    window.passwordField()->setFocus();
    QTest::keyClicks(window.passwordField(), password);
    QTest::keyClick(window.passwordField(), Qt::Key_Return);
}

TEST(DiaryKeyWindow, WrongPasswordIsSaidAndAskedAgainUntilTheRightOne) {
    std::vector<std::string> tried;
    DiaryKeyWindow window(QStringLiteral("hiyomicho"), [&](const std::string& password, std::string&) {
        tried.push_back(password);
        return password == "right" ? DiaryKeyWindow::Answer::Unlocked : DiaryKeyWindow::Answer::WrongPassword;
    });
    EXPECT_EQ(window.windowTitle(), QStringLiteral("日記の鍵"));
    QString afterWrong;
    QString fieldAfterWrong = QStringLiteral("not emptied");
    const bool unlocked = AskWith(window, [&] {
        EXPECT_FALSE(window.okButton()->isEnabled()) << "OK with an empty field";
        Type(window, QStringLiteral("wrong"));
        afterWrong = window.messageLabel()->text();
        fieldAfterWrong = window.passwordField()->text();
        EXPECT_TRUE(window.isVisible());
        Type(window, QStringLiteral("right"));
    });
    EXPECT_TRUE(unlocked);
    EXPECT_EQ(tried, (std::vector<std::string>{"wrong", "right"}));
    EXPECT_EQ(afterWrong, QStringLiteral("パスワードが違います。もう一度入れてください。"));
    EXPECT_EQ(fieldAfterWrong, QString());
    EXPECT_EQ(window.passwordField()->echoMode(), QLineEdit::Password);
}

TEST(DiaryKeyWindow, FailureGoesToTheErrorBoxAndCancelTriesNothing) {
    std::vector<QString> boxes;
    SetMessageBoxHook([&](const QString& text, const QString&, UINT) {
        boxes.push_back(text);
        return IDOK_BUTTON;
    });
    int tries = 0;
    DiaryKeyWindow failing(QStringLiteral("d"), [&](const std::string&, std::string& message) {
        ++tries;
        message = "gocryptfs がありません。";
        return DiaryKeyWindow::Answer::Failed;
    });
    EXPECT_FALSE(AskWith(failing, [&] { Type(failing, QStringLiteral("x")); }));
    EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral("gocryptfs がありません。")});

    DiaryKeyWindow cancelled(QStringLiteral("d"), [&](const std::string&, std::string&) {
        ++tries;
        return DiaryKeyWindow::Answer::Unlocked;
    });
    EXPECT_FALSE(AskWith(cancelled, [&] {
        QTest::keyClicks(cancelled.passwordField(), QStringLiteral("typed"));
        QTest::keyClick(cancelled.passwordField(), Qt::Key_Escape);
    }));
    EXPECT_EQ(tries, 1);
    SetMessageBoxHook({});
}

} // namespace
