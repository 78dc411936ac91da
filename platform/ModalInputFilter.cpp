/*
 * Turns key and mouse events aimed at a running dialog into messages for its
 * PreTranslateMessage(), then handles the window system's own keys when the dialog does not
 * consume the event. MessageFor() gives the message number, FirstDelivery() lets only the first
 * hop of an event that travels up to parents through, and WindowSystemKey() turns Alt+Space,
 * Alt+F4 and the keys of the window menu's appended items into window-menu commands.
 */
#include "ModalInputFilter.h"

#include "CDialog.h"
#include "CMenu.h"
#include "ErrorGuard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {
// Returns 0 for any event that is not key or mouse input; eventFilter passes those on untouched.
UINT MessageFor(const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return WM_KEYDOWN;
    case QEvent::KeyRelease:
        return WM_KEYUP;
    case QEvent::MouseMove:
        return WM_MOUSEMOVE;
    case QEvent::Wheel:
        return WM_MOUSEWHEEL;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    // A double click counts as a press, and any button other than right or middle is read as the
    // left one, so a right double click gives WM_RBUTTONDOWN.
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const bool press = event->type() != QEvent::MouseButtonRelease;
        switch (mouse->button()) {
        case Qt::RightButton:
            return press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        case Qt::MiddleButton:
            return press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        default:
            return event->type() == QEvent::MouseButtonDblClick ? WM_LBUTTONDBLCLK
                   : press                                      ? WM_LBUTTONDOWN
                                                                : WM_LBUTTONUP;
        }
    }
    default:
        return 0;
    }
}

// Qt hands an input event that a widget ignores on to its parents; the dialog sees it once, at the
// widget it was aimed at: the focus widget for keys, the innermost widget under the pointer for
// the mouse.
bool FirstDelivery(QWidget* receiver, QWidget* window, const QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        QWidget* focus = window->focusWidget();
        return receiver == (focus != nullptr ? focus : window);
    }
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<const QWheelEvent*>(event);
        return receiver->childAt(wheel->position().toPoint()) == nullptr;
    }
    // A parent that gets the event after its child ignored it has that child under the pointer, so
    // childAt() is non-null there and the repeat is skipped.
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return receiver->childAt(mouse->position().toPoint()) == nullptr;
}
} // namespace

ModalInputFilter::ModalInputFilter(CDialog& dialog) : m_dialog(dialog) {}

bool ModalInputFilter::eventFilter(QObject* watched, QEvent* event) {
    const UINT number = MessageFor(event);
    if (number == 0 || !watched->isWidgetType()) {
        return false;
    }
    auto* receiver = static_cast<QWidget*>(watched);
    QWidget* window = m_dialog.GetSafeHwnd();
    // Not ours, or ours while disabled (a box it opened is running): not the dialog's input.
    if (window == nullptr || receiver->window() != window || !window->isEnabled() ||
        !FirstDelivery(receiver, window, event)) {
        return false;
    }
    Message message = Message::Plain(number);
    message.event = event;
    message.target = receiver;
    bool consumed = false;
    RunGuarded(&m_dialog, [&] { consumed = m_dialog.PreTranslateMessage(message); });
    // The window-system keys are tried only when PreTranslateMessage left the event alone, so a
    // dialog can take Alt+F4 itself.
    return consumed || WindowSystemKey(event);
}

bool ModalInputFilter::WindowSystemKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only Alt, Ctrl and Shift count, so an extra Meta or keypad flag does not stop Alt+F4 from
    // matching.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
    if (mods == Qt::AltModifier && key->key() == Qt::Key_Space) {
        m_dialog.SendMessage(Message::SysCommand(SC_KEYMENU));
        return true;
    }
    if (mods == Qt::AltModifier && key->key() == Qt::Key_F4) {
        m_dialog.SendMessage(Message::SysCommand(SC_CLOSE));
        return true;
    }
    // The keys of the items the window appended to its window menu.
    if (const CMenu* menu = m_dialog.GetSystemMenu(false); menu != nullptr && mods != Qt::NoModifier) {
        // Without a modifier no appended item's key is looked up; a command of 0 means no item has
        // this combination.
        if (const UINT command = menu->CommandOfKey(QKeySequence(QKeyCombination(mods, Qt::Key(key->key()))));
            command != 0) {
            m_dialog.SendMessage(Message::SysCommand(command));
            return true;
        }
    }
    return false;
}
