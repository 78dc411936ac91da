#pragma once
// Dialog units to pixels. A horizontal unit is a quarter of the template font's average character
// width, a vertical unit an eighth of its height; each coordinate is scaled on its own and rounded
// half away from zero.
#include <QRect>

class QFont;
struct DialogTemplate;

struct DialogBaseUnits {
    int x = 0; // average character width, pixels
    int y = 0; // character height, pixels
    bool operator==(const DialogBaseUnits&) const = default;
};

// number * numerator / denominator, rounded half away from zero; -1 when denominator is 0.
int MulDiv(int number, int numerator, int denominator);

// From the width of the 52 letters a-z A-Z and the font's height: the average width is rounded
// half up, ((width / 26) + 1) / 2.
DialogBaseUnits BaseUnitsFromMetrics(int alphabetWidth, int fontHeight);

QRect DialogToPixels(const DialogBaseUnits& units, int x, int y, int cx, int cy);

// The template's font for the screen (its point size at the screen's vertical resolution) and the
// base units measured with it.
QFont TemplateFont(const DialogTemplate& dialogTemplate);
DialogBaseUnits BaseUnitsOf(const QFont& font);
