#include "MonthArrowStyle.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QStyleOption>
#include <QWidget>

MonthArrowStyle::MonthArrowStyle() = default;

QIcon MonthArrowStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                    const QWidget* widget) const {
    if (icon != SP_ArrowLeft && icon != SP_ArrowRight) {
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    // A solid triangle pointing the way the month goes. On the month bar, which is drawn in the
    // highlight colour, it takes the colour of the month's name; under the mouse the button is
    // raised in the button's colour, and the arrow takes the button's text colour.
    const QPalette palette = widget != nullptr ? widget->palette() : QGuiApplication::palette();
    QIcon arrow;
    arrow.addPixmap(Triangle(icon == SP_ArrowLeft, palette.color(QPalette::HighlightedText), option, widget),
                    QIcon::Normal);
    arrow.addPixmap(Triangle(icon == SP_ArrowLeft, palette.color(QPalette::ButtonText), option, widget),
                    QIcon::Active);
    return arrow;
}

QPixmap MonthArrowStyle::Triangle(bool pointsLeft, const QColor& colour, const QStyleOption* option,
                                  const QWidget* widget) const {
    const int size = pixelMetric(PM_SmallIconSize, option, widget);
    const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);

    const qreal width = size * 0.375;
    const qreal height = size * 0.625;
    const qreal left = (size - width) / 2;
    const qreal top = (size - height) / 2;
    QPolygonF triangle;
    if (pointsLeft) {
        triangle << QPointF(left + width, top) << QPointF(left, size / 2.0)
                 << QPointF(left + width, top + height);
    } else {
        triangle << QPointF(left, top) << QPointF(left + width, size / 2.0) << QPointF(left, top + height);
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(triangle);
    painter.end();
    return pixmap;
}
