#include "BannerPainting.h"

#include "CPaintDC.h"
#include "ResourceLoader.h"
#include "resource.h"

#include <QColor>

void PaintBanner(CWnd& window) {
    CPaintDC dc(&window);
    QImage picture = LoadResourceBitmap(IDB_BANNER);
    if (picture.isNull()) {
        // A picture that does not decode still takes its place on the window.
        picture = QImage(413, 72, QImage::Format_RGB32);
        picture.fill(QColor(0x70, 0x80, 0xA0));
    }
    // The copy rectangle is larger than the picture: all of it is drawn and nothing beyond it.
    dc.Painter().drawImage(QPoint(0, 0), picture, QRect(0, 0, 640, 480).intersected(picture.rect()));
}
