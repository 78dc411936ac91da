/*
 * Gives the program's numbered resources as Qt strings, icons and images, turning the pixel arrays
 * that Resources decodes into ARGB32 images.
 */
#include "ResourceLoader.h"

#include "Resources.h"

#include <QPixmap>

#include <cstring>

namespace {
QImage ToImage(const Resources::Pixels& pixels) {
    // Yields a null image unless the array holds exactly width times height pixels, for example
    // 256 for 16 by 16.
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.argb.size() !=
            static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height)) {
        return {};
    }
    QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
    // Copied row by row through scanLine(), which follows the image's own row stride.
    for (int y = 0; y < pixels.height; ++y) {
        std::memcpy(image.scanLine(y),
                    pixels.argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width),
                    static_cast<std::size_t>(pixels.width) * sizeof(std::uint32_t));
    }
    return image;
}
} // namespace

QString LoadResourceString(int id) {
    return QString::fromStdString(Resources::LoadString(id));
}

QIcon LoadResourceIcon(int id) {
    QIcon icon;
    for (const std::string_view image : Resources::IconImages(id)) {
        const QImage decoded = ToImage(Resources::DecodeIconImage(image));
        // An image that fails to decode is skipped; with none left the icon stays null.
        if (!decoded.isNull()) {
            icon.addPixmap(QPixmap::fromImage(decoded));
        }
    }
    return icon;
}

QImage LoadResourceBitmap(int id) {
    return ToImage(Resources::DecodeDib(Resources::Bitmap(id)));
}
