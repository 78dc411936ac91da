#include "Pictures.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>

namespace {

QString gFamily = QStringLiteral("IPAPGothic");

// The glyph outlines of `text` at a large size, so that they can be placed and scaled exactly by
// their ink rather than by the font's line metrics.
QPainterPath glyphPath(const QString& text) {
    QFont font(gFamily);
    font.setPixelSize(400);
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path;
}

// Scales `path` so that its ink fits `box` (keeping its proportions) and centres it there.
QPainterPath fitInto(const QPainterPath& path, const QRectF& box) {
    QRectF ink = path.boundingRect();
    qreal scale = std::min(box.width() / ink.width(), box.height() / ink.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(scale, scale);
    t.translate(-ink.center().x(), -ink.center().y());
    return t.map(path);
}

QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

bool Pictures::LoadFont() {
    for (const char* file : {"/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
                             "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"}) {
        int id = QFontDatabase::addApplicationFont(QString::fromUtf8(file));
        if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty()) {
            gFamily = QFontDatabase::applicationFontFamilies(id).front();
            return true;
        }
    }
    return QFontDatabase::families().contains(gFamily);
}

QImage Pictures::Banner() {
    constexpr int kWidth = 413;
    constexpr int kHeight = 72;
    QImage image = blank(kWidth, kHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), kBannerGround);

    // Each character is placed on its own: the ink of all four shares one height band, and the
    // gaps between them are wide and equal.
    const QString name = QStringLiteral("ひよみ帳");
    constexpr qreal kInkHeight = 40;
    constexpr qreal kGap = 30;
    QPainterPath all = glyphPath(name);
    qreal scale = kInkHeight / all.boundingRect().height();
    std::vector<QPainterPath> glyphs;
    qreal total = 0;
    for (QChar c : name) {
        QTransform t;
        t.scale(scale, scale);
        // Keep each glyph at its baseline position so that the four sit on one line.
        glyphs.push_back(t.map(glyphPath(QString(c))));
        total += glyphs.back().boundingRect().width();
    }
    total += kGap * static_cast<qreal>(glyphs.size() - 1);
    qreal top = all.boundingRect().top() * scale;
    qreal x = (kWidth - total) / 2;
    qreal y = (kHeight - kInkHeight) / 2 - top;
    QPainterPath text;
    for (const QPainterPath& g : glyphs) {
        text.addPath(g.translated(x - g.boundingRect().left(), y));
        x += g.boundingRect().width() + kGap;
    }
    // A soft, darker copy behind the letters lifts them off the ground.
    // IPAPGothic's strokes are thin; an outline in the letter colour gives them weight.
    p.setBrush(QColor(0x33, 0x42, 0x58, 110));
    p.setPen(QPen(QColor(0x33, 0x42, 0x58, 110), 1.0));
    p.drawPath(text.translated(1.5, 2));
    p.setBrush(kBannerLetters);
    p.setPen(QPen(kBannerLetters, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(text);
    return image;
}

QImage Pictures::MainframeIcon(int size) {
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int frame = std::max(1, (size + 8) / 16);
    p.fillRect(image.rect(), kFrameBlue);
    p.fillRect(QRect(frame, frame, size - 2 * frame, size - 2 * frame), Qt::white);
    const qreal margin = frame + std::max(1.0, size * 0.08);
    QRectF box(margin, margin, size - 2 * margin, size - 2 * margin);
    // A type that reads at 16 pixels needs strokes of about a pixel: the outline adds the weight that
    // the thin face lacks.
    const qreal weight = size / 20.0;
    box.adjust(weight / 2, weight / 2, -weight / 2, -weight / 2);
    p.setPen(QPen(kFrameBlue, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kFrameBlue);
    p.drawPath(fitInto(glyphPath(QStringLiteral("ひ")), box));
    return image;
}

namespace {

// At 16 pixels curves only blur: the book is set pixel by pixel.
QImage smallDiaryIcon() {
    QImage image = blank(16, 16);
    QPainter p(&image);
    const QColor pageShade(0xD6, 0xDE, 0xEC);
    const QColor writing(0xA9, 0xB8, 0xD6);
    p.fillRect(QRect(0, 4, 16, 10), Pictures::kCoverBlue);
    // Pages: six columns each side of a two-pixel spine, outer corners raised by a pixel.
    p.fillRect(QRect(1, 3, 6, 9), Qt::white);
    p.fillRect(QRect(9, 3, 6, 9), Qt::white);
    p.fillRect(QRect(1, 2, 3, 1), Qt::white);
    p.fillRect(QRect(12, 2, 3, 1), Qt::white);
    p.fillRect(QRect(6, 3, 1, 9), pageShade);
    p.fillRect(QRect(9, 3, 1, 9), pageShade);
    for (int y : {5, 7, 9}) {
        p.fillRect(QRect(2, y, 4, 1), writing);
        p.fillRect(QRect(10, y, 4, 1), writing);
    }
    return image;
}

} // namespace

QImage Pictures::DiaryIcon(int size) {
    if (size <= 16) {
        return smallDiaryIcon().scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 32-unit grid.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);

    // The cover shows as a dark border around and below the pages.
    p.setBrush(kCoverBlue);
    p.drawRect(QRectF(0, 7, 32, 21));

    // Two pages either side of the spine, their outer corners raised as an open book's are.
    const QColor pageShade(0xD6, 0xDE, 0xEC);
    QPainterPath left;
    left.moveTo(2, 6);
    left.cubicTo(6, 3, 11, 3, 15, 6);
    left.lineTo(15, 26);
    left.cubicTo(11, 23, 6, 23, 2, 26);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(30, 6);
    right.cubicTo(26, 3, 21, 3, 17, 6);
    right.lineTo(17, 26);
    right.cubicTo(21, 23, 26, 23, 30, 26);
    right.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(left);
    p.drawPath(right);
    // Shade towards the spine gives the pages their curve.
    QLinearGradient toSpineLeft(10, 0, 15, 0);
    toSpineLeft.setColorAt(0, QColor(255, 255, 255, 0));
    toSpineLeft.setColorAt(1, pageShade);
    p.setBrush(toSpineLeft);
    p.drawPath(left);
    QLinearGradient toSpineRight(22, 0, 17, 0);
    toSpineRight.setColorAt(0, QColor(255, 255, 255, 0));
    toSpineRight.setColorAt(1, pageShade);
    p.setBrush(toSpineRight);
    p.drawPath(right);

    // Lines of writing.
    p.setBrush(QColor(0x8F, 0xA3, 0xC8));
    for (int i = 0; i < 4; ++i) {
        qreal y = 9 + 4 * i;
        p.drawRect(QRectF(4, y, 9, 1));
        p.drawRect(QRectF(19, y, 9, 1));
    }
    return image;
}
