// The dialog's keyboard handling: Escape cancels, Enter presses the focused button or the default
// one (IDOK when there is none) unless a multi-line text box wants it, Tab and Shift+Tab follow the
// template's tab stops, Alt+letter presses the button with that mnemonic.
#include "CDialog.h"

#include "DialogControlFactory.h"
#include "DialogTemplate.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QPushButton>

namespace {
// Edit style bits checked on Enter; a text box keeps Enter only when both bits are set.
constexpr std::uint32_t ES_MULTILINE = 0x0004;
constexpr std::uint32_t ES_WANTRETURN = 0x1000;

// A field that is being edited inside a control (the calendar's year) finishes or abandons its edit
// on Enter and Escape; those keys then belong to it and not to the dialog.
bool FieldTakesEnterAndEscape(const QWidget* focus) {
    // Walks from the focused widget up to its window; the first spin-box ancestor decides, and
    // only a visible one keeps the keys.
    for (const QWidget* w = focus; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(w) != nullptr) {
            return w->isVisible();
        }
    }
    return false;
}

// Shown with its window (a dialog not yet on the screen still puts its focus on the right control).
bool Usable(const QWidget* widget) {
    return widget != nullptr && widget->isVisibleTo(widget->window()) && widget->isEnabled();
}

QString TextOf(const DialogControl& control) {
    return QString::fromUtf8(control.text.data(), static_cast<qsizetype>(control.text.size()));
}
} // namespace

bool CDialog::PreTranslateMessage(Message& message) {
    // Every pre-translated message goes through the dialog's key rules; true means the key was
    // consumed and goes no further.
    return IsDialogMessage(message);
}

const CDialog::Control* CDialog::ControlContaining(const QWidget* widget) const {
    // Stops at the dialog's own window, so focus inside a control's child widget counts as that
    // control, and focus on the dialog itself gives null.
    for (; widget != nullptr && widget != GetSafeHwnd(); widget = widget->parentWidget()) {
        for (const Control& control : m_controls) {
            if (control.widget == widget) {
                return &control;
            }
        }
    }
    return nullptr;
}

const CDialog::Control* CDialog::DefaultButton() const {
    // The first usable BS_DEFPUSHBUTTON in template order wins; a hidden or disabled one is passed
    // over.
    for (const Control& control : m_controls) {
        if (control.definition->kind == ControlKind::PushButton &&
            (control.definition->style & ws::BS_DEFPUSHBUTTON) != 0 && Usable(control.widget)) {
            return &control;
        }
    }
    return nullptr;
}

void CDialog::FocusFirstTabStop() {
    // If no usable tab stop exists, the dialog window itself takes the focus.
    for (const Control& control : m_controls) {
        if ((control.definition->style & ws::TABSTOP) != 0 && Usable(control.widget)) {
            control.widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (QWidget* window = GetSafeHwnd()) {
        window->setFocus(Qt::OtherFocusReason);
    }
}

void CDialog::MoveFocus(bool forward) {
    // The stops are rebuilt at each key press, so controls that were hidden or disabled since the
    // last press drop out.
    std::vector<const Control*> stops;
    for (const Control& control : m_controls) {
        if ((control.definition->style & ws::TABSTOP) != 0 && Usable(control.widget)) {
            stops.push_back(&control);
        }
    }
    if (stops.empty()) {
        return;
    }
    const Control* current = ControlContaining(GetSafeHwnd()->focusWidget());
    // When focus is on no stop, Tab starts at the first stop and Shift+Tab at the last.
    std::size_t next = forward ? 0 : stops.size() - 1;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i] == current) {
            // With three stops, forward from index 2 gives (2 + 1) % 3 = 0, and backward from
            // index 0 gives (0 + 3 - 1) % 3 = 2.
            next = forward ? (i + 1) % stops.size() : (i + stops.size() - 1) % stops.size();
            break;
        }
    }
    stops[next]->widget->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool CDialog::PressMnemonic(QChar letter) {
    // Controls are searched in template order, so when two share a letter the earlier one wins.
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const Control& control = m_controls[i];
        const DialogControl& definition = *control.definition;
        if (!Usable(control.widget) || MnemonicOf(TextOf(definition)) != letter) {
            continue;
        }
        if (auto* button = qobject_cast<QPushButton*>(control.widget.data())) {
            button->setFocus(Qt::ShortcutFocusReason);
            button->click();
            return true;
        }
        if (definition.kind == ControlKind::Static && (definition.style & ws::SS_NOPREFIX) == 0) {
            // A label's mnemonic moves the focus to the next control that takes it.
            for (std::size_t j = i + 1; j < m_controls.size(); ++j) {
                if ((m_controls[j].definition->style & ws::TABSTOP) != 0 && Usable(m_controls[j].widget)) {
                    m_controls[j].widget->setFocus(Qt::ShortcutFocusReason);
                    return true;
                }
            }
        }
    }
    return false;
}

bool CDialog::IsDialogMessage(Message& message) {
    // Anything that is not a key-down with an event, on a live window, goes to normal handling.
    if (message.message != WM_KEYDOWN || message.event == nullptr || GetSafeHwnd() == nullptr) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(message.event);
    // Meta and keypad flags are masked out, so the Enter key on the keypad still matches.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
    const bool editingField = FieldTakesEnterAndEscape(GetSafeHwnd()->focusWidget());
    switch (key->key()) {
    case Qt::Key_Escape:
        if (editingField) {
            return false;
        }
        // Escape with any modifier is left to the focused widget.
        if (mods == Qt::NoModifier) {
            SendMessage(Message::Command(IDCANCEL));
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Shift+Enter is still handled; only Alt or Ctrl pass it through.
        if ((mods & (Qt::AltModifier | Qt::ControlModifier)) != 0 || editingField) {
            return false;
        }
        const Control* focused = ControlContaining(GetSafeHwnd()->focusWidget());
        if (focused != nullptr) {
            if (auto* button = qobject_cast<QPushButton*>(focused->widget.data())) {
                button->click();
                return true;
            }
            const std::uint32_t style = focused->definition->style;
            if (focused->definition->kind == ControlKind::Edit && (style & ES_MULTILINE) != 0 &&
                (style & ES_WANTRETURN) != 0) {
                return false; // the text box takes the line break
            }
        }
        // Reached from a single-line edit, a label, a plain multi-line edit or no control at all;
        // IDOK is sent when no usable default button exists.
        const Control* defaultButton = DefaultButton();
        SendMessage(Message::Command(defaultButton != nullptr ? defaultButton->definition->id : IDOK));
        return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if ((mods & (Qt::AltModifier | Qt::ControlModifier)) != 0) {
            return false;
        }
        // Shift+Tab counts as backward whether it arrives as Backtab or as Tab with Shift; for
        // example, Tab with Shift gives forward = false.
        MoveFocus(key->key() == Qt::Key_Tab && mods != Qt::ShiftModifier);
        return true;
    default:
        break;
    }
    // Only Alt alone reaches mnemonics; Alt+Shift and Alt+Ctrl do not.
    if (mods != Qt::AltModifier) {
        return false;
    }
    // Qt's key codes for A to Z equal the upper-case letters' character codes, so the key converts
    // directly.
    if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
        return PressMnemonic(QChar(key->key()));
    }
    // Other keys use the first typed character, upper-cased, which covers letters outside A to Z;
    // a key with no text is not consumed.
    return !key->text().isEmpty() && PressMnemonic(key->text().front().toUpper());
}
