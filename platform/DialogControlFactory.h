#pragma once
// Makes the Qt widget for one control of a dialog template, at its place in pixels.
#include "DialogUnits.h"

#include <QString>

struct DialogControl;
class QWidget;

QWidget* CreateDialogControl(const DialogControl& control, QWidget* parent, const DialogBaseUnits& units);

// The letter that Alt presses a control with ("保存(&S)" -> 'S'); 0 when none ("&&" is a plain &).
QChar MnemonicOf(QStringView text);
