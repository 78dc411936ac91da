#include "MessageBox.h"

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
        QPushButton* yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
        NoEscape filter;
        box.installEventFilter(&filter);
        box.exec();
        // Closed without a click only at the end of the session: the cautious answer.
        result = box.clickedButton() == yes ? IDYES : IDNO;
    } else if ((flags & 0x0F) == MB_YESNOCANCEL) {
        QPushButton* yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
        QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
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
