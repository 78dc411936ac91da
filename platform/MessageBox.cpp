#include "MessageBox.h"

#include "DialogControlFactory.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

// A Yes/No box offers no way out but its two buttons.
class NoEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        }
        return false;
    }
};

QMessageBox::Icon IconFor(UINT flags) {
    switch (flags & 0xF0) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A box's answers take their letter alone (Y, N) as well as with Alt; a screen reader hears the
// answer without its letter.
QPushButton* AddAnswer(QMessageBox& box, const QString& text, QMessageBox::ButtonRole role) {
    QPushButton* button = box.addButton(text, role);
    button->setAccessibleName(AccessibleNameOf(text));
    return button;
}

int ShowBox(QWidget* owner, const QString& text, const QString& caption, UINT flags) {
    QMessageBox box(IconFor(flags), caption, text, QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    // A box can only be answered or closed: no minimise or maximise on its frame.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    if (owner != nullptr && owner->window()->windowHandle() != nullptr) {
        // Owned, not a child: a disabled owner must not disable its box.
        box.winId();
        box.windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
    int result = IDOK_BUTTON;
    if ((flags & 0x0F) == MB_YESNO) {
        QPushButton* yes = AddAnswer(box, QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        AddAnswer(box, QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
        NoEscape filter;
        box.installEventFilter(&filter);
        box.exec();
        // Closed without a click only at the end of the session: the cautious answer.
        result = box.clickedButton() == yes ? IDYES : IDNO;
    } else if ((flags & 0x0F) == MB_YESNOCANCEL) {
        QPushButton* yes = AddAnswer(box, QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        QPushButton* no = AddAnswer(box, QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        QPushButton* cancel = AddAnswer(box, QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        // Shown without its letter, as the described boxes show it, and answered to C all the same.
        cancel->setShortcut(QKeySequence(Qt::Key_C));
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel);
        box.exec();
        // Closed without a click (the close box, the end of the session): nothing changes.
        result = box.clickedButton() == yes ? IDYES : box.clickedButton() == no ? IDNO : IDCANCEL_BUTTON;
    } else {
        QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
    }
    return result;
}

} // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

int MessageBox(QWidget* owner, const QString& text, const QString& caption, UINT flags) {
    QPointer<QWidget> ownerWindow = owner != nullptr ? owner->window() : nullptr;
    const bool disable = ownerWindow && ownerWindow->isEnabled();
    if (disable) {
        ownerWindow->setEnabled(false);
    }
    // Copied: the hook may replace itself while it runs.
    const MessageBoxHook hook = Hook();
    const int result = hook ? hook(text, caption, flags) : ShowBox(ownerWindow, text, caption, flags);
    if (disable && ownerWindow) {
        ownerWindow->setEnabled(true);
        if (ownerWindow->isVisible()) {
            ownerWindow->activateWindow();
        }
    }
    return result;
}
