#pragma once
// The application's style, with the month calendar's arrows drawn by the style itself. The month
// calendar control draws its own arrow glyphs; Qt's calendar would look the arrows up in the
// desktop's icon theme instead, which reads and parses the theme's index at every start (about
// 10 ms, a sixth of the whole start-up) only to find two triangles. Everything else is the
// desktop's style, unchanged.
#include <QProxyStyle>

class MonthArrowStyle : public QProxyStyle {
public:
    MonthArrowStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    QPixmap Triangle(bool pointsLeft, const QColor& colour, const QStyleOption* option,
                     const QWidget* widget) const;
};
