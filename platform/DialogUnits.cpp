/*
 * Converts template dialog units into pixels. TemplateFont builds the template's font at the
 * primary screen's vertical DPI. BaseUnitsOf measures that font into base units, and
 * DialogToPixels scales each coordinate with MulDiv.
 */
#include "DialogUnits.h"

#include "DialogTemplate.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <cstdint>
#include <cstdlib>

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return -1;
    }
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t a = std::llabs(product);
    const std::int64_t d = std::llabs(denominator);
    // Working on magnitudes makes halves round away from zero: 7 over 2 gives (7 + 1) / 2 = 4, so
    // -3.5 becomes -4.
    const std::int64_t quotient = (a + d / 2) / d;
    return static_cast<int>(negative ? -quotient : quotient);
}

DialogBaseUnits BaseUnitsFromMetrics(int alphabetWidth, int fontHeight) {
    // An alphabet width of 338 gives 338 / 26 = 13, then (13 + 1) / 2 = 7 pixels.
    return {((alphabetWidth / 26) + 1) / 2, fontHeight};
}

QRect DialogToPixels(const DialogBaseUnits& units, int x, int y, int cx, int cy) {
    return {MulDiv(x, units.x, 4), MulDiv(y, units.y, 8), MulDiv(cx, units.x, 4), MulDiv(cy, units.y, 8)};
}

QFont TemplateFont(const DialogTemplate& dialogTemplate) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // When there is no primary screen, 96 DPI is assumed.
    const int dpi = screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : 96;
    QFont font(QString::fromUtf8(dialogTemplate.fontFace.data(),
                                 static_cast<qsizetype>(dialogTemplate.fontFace.size())));
    // A 9-point font at 96 DPI gives 9 × 96 / 72 = 12 pixels.
    font.setPixelSize(MulDiv(dialogTemplate.fontPointSize, dpi, 72));
    if (dialogTemplate.fontWeight > 0) {
        font.setWeight(static_cast<QFont::Weight>(dialogTemplate.fontWeight));
    }
    font.setItalic(dialogTemplate.fontItalic);
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return BaseUnitsFromMetrics(width, metrics.height());
}
