#pragma once
// A font the program creates for a control; holds none until created.
#include <QFont>
#include <QString>

#include <optional>

class CFont {
public:
    // A point-size font for the screen: tenths of a point, the face by name.
    bool CreatePointFont(int tenthsOfPoint, const QString& face);
    bool IsCreated() const { return m_font.has_value(); }
    const QFont& Font() const { return *m_font; }

    // The character height in pixels of a point-size font: vertical pixels per inch x tenths / 720,
    // truncated.
    static int PointSizeToPixels(int tenthsOfPoint, int dotsPerInchY);

private:
    std::optional<QFont> m_font;
};
