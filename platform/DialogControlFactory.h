#pragma once
// Makes the Qt widget for one control of a dialog template, at its place in pixels.
#include "DialogUnits.h"

#include <QString>

#include <utility>
#include <vector>

struct DialogControl;
class QWidget;

QWidget* CreateDialogControl(const DialogControl& control, QWidget* parent, const DialogBaseUnits& units);

// The letter that Alt presses a control with ("保存(&S)" -> 'S'); 0 when none ("&&" is a plain &).
QChar MnemonicOf(QStringView text);

// What a screen reader calls a control whose text is `text`: without mnemonic marks, a Japanese
// "(&S)" as a whole, and without the colon that ends a label ("保存(&S)" -> "保存", "本文：" -> "本文").
QString AccessibleNameOf(QStringView text);

// Names each text box after the label just above it, as a screen reader would look for it (the
// templates put the label before or after the box in their order).
void NameTextBoxesByTheirLabels(const std::vector<std::pair<const DialogControl*, QWidget*>>& controls);
