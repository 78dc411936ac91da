/*
 * Builds the Qt widget for each dialog-template control. MakeWidget picks the widget class by the
 * control's kind and applies its style bits. CreateDialogControl then places the widget in pixels
 * with DialogToPixels, makes static labels fit their text and hides controls without the VISIBLE
 * bit. MnemonicOf and AccessibleNameOf read the & marks in control text, and the keyboard code and
 * screen-reader names both use them. NameTextBoxesByTheirLabels runs after every widget exists and
 * takes the whole list of definition and widget pairs.
 */
#include "DialogControlFactory.h"

#include "BodyEdit.h"
#include "DialogTemplate.h"
#include "LabelFit.h"
#include "MonthCalendar.h"
#include "ResourceLoader.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {
// Decodes the template's UTF-8 bytes by their stored length rather than by a terminator.
QString TextOf(const DialogControl& control) {
    return QString::fromUtf8(control.text.data(), static_cast<qsizetype>(control.text.size()));
}

// A static without SS_NOPREFIX shows "&x" as x and "&&" as &; the underline is the control's
// business, not needed for a label that presses nothing.
QString WithoutPrefixes(const QString& text) {
    QString shown;
    // Each & drops itself and keeps the next character, so "A&&B&C" becomes "A&BC"; a lone & at
    // the very end is kept because nothing follows it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

QWidget* MakeWidget(const DialogControl& control, QWidget* parent) {
    switch (control.kind) {
    case ControlKind::MonthCalendar:
        return new MonthCalendar(parent);
    case ControlKind::Edit: {
        auto* edit = new BodyEdit(parent);
        // The vertical bar is shown always or never, by the VSCROLL bit alone; lines never wrap
        // and no horizontal bar is shown.
        edit->setVerticalScrollBarPolicy((control.style & ws::VSCROLL) != 0 ? Qt::ScrollBarAlwaysOn
                                                                            : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        if ((control.style & ws::BORDER) == 0) {
            edit->setFrameShape(QFrame::NoFrame);
        }
        return edit;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(TextOf(control), parent);
        button->setAccessibleName(AccessibleNameOf(TextOf(control)));
        // Alt+letter is the dialog's keyboard handling; Qt's own shortcut would press it first.
        button->setShortcut(QKeySequence());
        // With auto-default off, focusing a button never makes it Qt's default; only the
        // template's BS_DEFPUSHBUTTON bit does.
        button->setAutoDefault(false);
        button->setDefault((control.style & ws::BS_DEFPUSHBUTTON) != 0);
        // Without TABSTOP the button takes focus by click only, and MoveFocus skips it as well.
        button->setFocusPolicy((control.style & ws::TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
        return button;
    }
    case ControlKind::Static: {
        const QString text = TextOf(control);
        auto* label =
            new QLabel((control.style & ws::SS_NOPREFIX) != 0 ? text : WithoutPrefixes(text), parent);
        // Plain text keeps any markup-like characters literal after the & handling above.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::StaticIcon: {
        auto* label = new QLabel(parent);
        const QIcon icon = LoadResourceIcon(control.imageId);
        // The pixmap is always 32 by 32, and CreateDialogControl sizes the widget to match.
        label->setPixmap(icon.pixmap(32, 32));
        return label;
    }
    }
    // Reached only for a kind without a case; CreateDialogControl then returns null and sets no
    // geometry.
    return nullptr;
}
} // namespace

QWidget* CreateDialogControl(const DialogControl& control, QWidget* parent, const DialogBaseUnits& units) {
    QWidget* widget = MakeWidget(control, parent);
    if (widget == nullptr) {
        return nullptr;
    }
    // With base units 7 by 16, a control at x 10 and y 20 lands at MulDiv(10, 7, 4) = 18 (17.5
    // rounded up) and MulDiv(20, 16, 8) = 40.
    QRect rect = DialogToPixels(units, control.x, control.y, control.cx, control.cy);
    if (control.kind == ControlKind::StaticIcon) {
        rect.setSize(QSize(32, 32)); // an icon static takes the icon's size
    }
    widget->setGeometry(rect);
    // Runs after setGeometry because KeepLabelTextWhole records the label's present width as the
    // template width it never shrinks below.
    if (control.kind == ControlKind::Static) {
        KeepLabelTextWhole(static_cast<QLabel*>(widget));
    }
    if ((control.style & ws::VISIBLE) == 0) {
        widget->setVisible(false);
    }
    return widget;
}

QChar MnemonicOf(QStringView text) {
    // The loop stops before the last character, so a trailing & gives no mnemonic; "A&&B" skips
    // the pair and returns a null QChar.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            // Upper-cased so it compares equal to the letter PressMnemonic receives from
            // Alt+letter.
            return text[i + 1].toUpper();
        }
    }
    return {};
}

QString AccessibleNameOf(QStringView text) {
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The four characters "(&X)" must all be present to be dropped together, so "保存(&S)" loses
        // "(&S)"; "(&&)" is not treated this way.
        const bool japaneseMnemonic = text[i] == QLatin1Char('(') && i + 3 < text.size() &&
                                      text[i + 1] == QLatin1Char('&') && text[i + 2] != QLatin1Char('&') &&
                                      text[i + 3] == QLatin1Char(')');
        if (japaneseMnemonic) {
            i += 3;
            continue;
        }
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        name += text[i];
    }
    // Trimming before and after the colon loop handles both "本文： " and "Name :", leaving "本文" and
    // "Name".
    name = name.trimmed();
    while (name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name.trimmed();
}

void NameTextBoxesByTheirLabels(const std::vector<std::pair<const DialogControl*, QWidget*>>& controls) {
    for (const auto& [box, boxWidget] : controls) {
        if (box->kind != ControlKind::Edit) {
            continue;
        }
        // The nearest label that ends above the box and overlaps it side to side.
        const DialogControl* nearest = nullptr;
        for (const auto& [label, labelWidget] : controls) {
            // The label's bottom must be at or above the box's top, and their horizontal ranges
            // must overlap strictly; a label spanning 10 to 60 overlaps a box spanning 50 to 150,
            // but one ending exactly at 50 does not.
            const bool above = label->kind == ControlKind::Static && label->y + label->cy <= box->y &&
                               label->x < box->x + box->cx && box->x < label->x + label->cx;
            // A larger y is lower on the dialog, so the lowest qualifying label wins; on a tie the
            // earlier one in the list stays.
            if (above && (nearest == nullptr || label->y > nearest->y)) {
                nearest = label;
            }
        }
        if (nearest != nullptr) {
            // Only edit controls are renamed, and a box with no label above it keeps its existing
            // accessible name.
            boxWidget->setAccessibleName(AccessibleNameOf(TextOf(*nearest)));
        }
    }
}
