/*
 * Builds a screen font whose pixel height comes from a size in tenths of a point and the primary
 * screen's vertical dots per inch.
 */
#include "CFont.h"

#include <QGuiApplication>
#include <QScreen>

int CFont::PointSizeToPixels(int tenthsOfPoint, int dotsPerInchY) {
    // Example: 100 tenths at 96 dpi gives 9600 / 720 = 13.
    return dotsPerInchY * tenthsOfPoint / 720;
}

bool CFont::CreatePointFont(int tenthsOfPoint, const QString& face) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : 96;
    QFont font(face);
    font.setPixelSize(PointSizeToPixels(tenthsOfPoint, dpi));
    m_font = font;
    return true;
}
