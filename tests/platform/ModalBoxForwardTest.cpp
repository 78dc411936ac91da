// A window held up by a modal box or dialog, once activated (clicked), hands the activation to the
// box: it comes forward with the keyboard, so that Enter answers it.
#include "ModalBoxForward.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

bool PumpUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

// The windows that received the activation, in order: the owner's must be among them, or the
// test would show nothing.
struct ActivationLog {
    std::vector<QWindow*> windows;
    QMetaObject::Connection connection = QObject::connect(
        qApp, &QGuiApplication::focusWindowChanged, [this](QWindow* window) { windows.push_back(window); });
    ~ActivationLog() { QObject::disconnect(connection); }
    bool Had(QWindow* window) const {
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }
};

struct Owner {
    QWidget window;
    Owner() {
        window.setWindowTitle(QStringLiteral("owner"));
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(PumpUntil([this] { return QApplication::activeWindow() == &window; }));
    }
};

TEST(ModalBoxForward, ADisabledOwnersActivationGoesToItsShownDialog) {
    Owner owner;
    // Owned as the platform's dialogs are: a window of its own whose transient parent is the owner.
    QWidget dialog(nullptr, Qt::Dialog);
    auto* field = new QLineEdit(&dialog);
    dialog.winId();
    dialog.windowHandle()->setTransientParent(owner.window.windowHandle());
    dialog.show();
    owner.window.setEnabled(false); // as the platform's modal run does
    dialog.activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == &dialog; }));
    field->setFocus();

    ActivationLog log;
    owner.window.activateWindow(); // the window manager, on a click
    EXPECT_TRUE(PumpUntil([&] { return log.Had(owner.window.windowHandle()); }));
    EXPECT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == &dialog; }));
    EXPECT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == field; }));
    EXPECT_EQ(ModalBoxForward::BlockerOf(owner.window.windowHandle()), &dialog);
    EXPECT_EQ(ModalBoxForward::BlockerOf(dialog.windowHandle()), nullptr);
    owner.window.setEnabled(true);
}

TEST(ModalBoxForward, AnEnabledWindowKeepsItsActivation) {
    Owner owner;
    QWidget tool(&owner.window, Qt::Dialog); // a tool window beside it, not modal
    tool.show();
    tool.activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == &tool; }));
    owner.window.activateWindow();
    EXPECT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == &owner.window; }));
    EXPECT_EQ(ModalBoxForward::BlockerOf(owner.window.windowHandle()), nullptr);
}

TEST(ModalBoxForward, AMessageBoxRunningTakesBackTheActivationAndEnterAnswersIt) {
    Owner owner;
    bool boxWasActiveAgain = false;
    bool ownerWasActivated = false;
    QMessageBox box(QMessageBox::Question, QStringLiteral("確認"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No, &owner.window);
    box.setDefaultButton(QMessageBox::No);
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == &box; }));
        ActivationLog log;
        owner.window.activateWindow();
        ownerWasActivated = PumpUntil([&] { return log.Had(owner.window.windowHandle()); });
        boxWasActiveAgain = PumpUntil([&] {
            return QApplication::activeWindow() == &box && QApplication::focusWindow() == box.windowHandle();
        });
        // Enter, sent where the keyboard now is: the box's default button.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                                       : static_cast<QWidget*>(&box),
                                &enter);
        if (box.isVisible()) {
            box.reject(); // the test fails below, without hanging
        }
    });
    const int answer = box.exec();
    EXPECT_TRUE(ownerWasActivated);
    EXPECT_TRUE(boxWasActiveAgain);
    EXPECT_EQ(answer, QMessageBox::No);
}

} // namespace
