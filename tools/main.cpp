// Writes the program's committed binary resources: the banner bitmap, the two icon groups, the
// manifest, the version block and the desktop icons. Run by hand after changing a picture; see
// README.md.
#include "DibWriter.h"
#include "PaletteQuantizer.h"
#include "Pictures.h"
#include "VersionInfoWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// manifest() throws unless its text is exactly this many bytes, so any edit that changes its
// length must change this too.
constexpr std::size_t kManifestSize = 520;
// The version block is padded with zeros to this size, and WriteVersionInfo throws if it grows
// beyond it.
constexpr std::size_t kVersionBlockSize = 852;

void writeFile(const QString& path, const std::string& bytes) {
    // Parent directories are created first, so a fresh tree can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        // A failed open or a short write throws; on success the byte count and path are printed.
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    std::printf("%8zu  %s\n", bytes.size(), qPrintable(path));
}

std::uint32_t rgbOf(const QColor& c) {
    // QColor::rgb gives 0xAARRGGBB; masking drops alpha to match the 0x00RRGGBB palette form.
    return static_cast<std::uint32_t>(c.rgb()) & 0xFFFFFF;
}

// An icon pixel counts as covered from half opacity on; the covered ones keep their own colour.
struct MaskedPicture {
    // The quantized colours and one transparency flag per pixel, both in row order, top row first.
    IndexedPicture indexed;
    std::vector<bool> transparent;
};

MaskedPicture toIconPixels(const QImage& drawn, const std::vector<std::uint32_t>& fixed) {
    // ARGB32 is not premultiplied, so half-covered edge pixels keep their full colour rather than
    // one darkened by alpha.
    QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> rgb;
    std::vector<bool> transparent;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb px = image.pixel(x, y);
            // Below alpha 128 a pixel is transparent and its colour is forced to black; a covered
            // pixel of exactly that colour also ends up at index 0.
            bool clear = qAlpha(px) < 128;
            transparent.push_back(clear);
            rgb.push_back(clear ? 0u : (px & 0xFFFFFF));
        }
    }
    // Black first: the colour of every transparent pixel, so that the screen shows through.
    std::vector<std::uint32_t> withBlack{0};
    // Black therefore becomes palette index 0, followed by the caller's fixed colours.
    withBlack.insert(withBlack.end(), fixed.begin(), fixed.end());
    return {QuantizePicture(rgb, withBlack), std::move(transparent)};
}

// Rebuilds the image from palette and indices alone, so the preview shows what the written
// resource holds; transparent pixels become fully transparent.
QImage previewOf(int w, int h, const IndexedPicture& picture, const std::vector<bool>* transparent,
                 int zoom) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::size_t i =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            bool clear = transparent != nullptr && (*transparent)[i];
            image.setPixel(x, y, clear ? 0u : (0xFF000000u | picture.palette[picture.indices[i]]));
        }
    }
    // Qt's default scaling is fast, so each pixel becomes a zoom × zoom block.
    return image.scaled(w * zoom, h * zoom);
}

std::string iconGroup(const QString& name, const std::vector<int>& sizes, QImage (*draw)(int),
                      const std::vector<std::uint32_t>& fixed, const QString& preview) {
    std::vector<IconFileEntry> entries;
    for (int size : sizes) {
        // Each size is drawn afresh and quantized on its own, so every image carries its own
        // palette.
        MaskedPicture m = toIconPixels(draw(size), fixed);
        entries.push_back({size, WriteIconImage8(size, m.indexed, m.transparent)});
        if (!preview.isEmpty()) {
            // Zoom 256 / size makes previews about 256 pixels wide: 16 gives 16, and 48 gives 5
            // (240 pixels).
            previewOf(size, size, m.indexed, &m.transparent, 256 / size)
                .save(QStringLiteral("%1/%2-%3.png").arg(preview, name).arg(size));
        }
    }
    return WriteIconFile(entries);
}

std::string manifest() {
    // CR LF line ends, and an empty last line, as the document was laid out.
    const char* lines[] = {
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
        R"(<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">)",
        R"(<description></description>)",
        R"(<dependency>)",
        R"(    <dependentAssembly>)",
        R"(        <assemblyIdentity)",
        R"(            type="win32")",
        R"(            name="Microsoft.Windows.Common-Controls")",
        R"(            version="6.0.0.0")",
        R"(            processorArchitecture="X86")",
        R"(            publicKeyToken="6595b64144ccf1df")",
        R"(            language="*")",
        R"(        />)",
        R"(    </dependentAssembly>)",
        R"(</dependency>)",
        R"(</assembly>)",
        "",
    };
    std::string text;
    for (const char* line : lines) {
        text += line;
        // Every line, the empty last one included, gets CR LF, so the text ends with a line end.
        text += "\r\n";
    }
    if (text.size() != kManifestSize) {
        throw std::logic_error("manifest is " + std::to_string(text.size()) + " bytes");
    }
    return text;
}

std::string versionBlock() {
    // The numeric version and the FileVersion and ProductVersion texts are written separately and
    // must be changed together.
    VersionInfo info{{1, 0, 1, 24},
                     0x0411,
                     1200,
                     {
                         {u"Comments", u"カレンダー操作の日記帳です"},
                         {u"FileDescription", u"ひよみ帳"},
                         {u"FileVersion", u"1, 0, 1, 24"},
                         {u"InternalName", u"hiyomicho"},
                         {u"OriginalFilename", u"hiyomicho.exe"},
                         {u"ProductName", u"hiyomicho app"},
                         {u"ProductVersion", u"1, 0, 1, 24"},
                     }};
    return WriteVersionInfo(info, kVersionBlockSize);
}

} // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built so the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString root = QStringLiteral(HIYOMICHO_SOURCE_DIR);
    QString preview;
    for (int i = 0; i < args.size(); ++i) {
        // "--preview dir" sets the preview folder; any other argument replaces the source root,
        // the last one winning.
        if (args[i] == QLatin1String("--preview") && i + 1 < args.size()) {
            preview = args[++i];
        } else {
            root = args[i];
        }
    }
    try {
        if (!Pictures::LoadFont()) {
            throw std::runtime_error("the font IPAPGothic is missing (package fonts-ipafont-gothic)");
        }
        if (!preview.isEmpty()) {
            QDir().mkpath(preview);
        }
        const QString data = root + QStringLiteral("/res/data/");

        // RGB32 drops alpha, so every banner pixel is opaque.
        QImage banner = Pictures::Banner().convertToFormat(QImage::Format_RGB32);
        std::vector<std::uint32_t> rgb;
        for (int y = 0; y < banner.height(); ++y) {
            for (int x = 0; x < banner.width(); ++x) {
                rgb.push_back(banner.pixel(x, y) & 0xFFFFFF);
            }
        }
        IndexedPicture bannerIndexed =
            QuantizePicture(rgb, {rgbOf(Pictures::kBannerGround), rgbOf(Pictures::kBannerLetters)});
        writeFile(data + QStringLiteral("banner.dib"),
                  WriteDib8(banner.width(), banner.height(), bannerIndexed));
        if (!preview.isEmpty()) {
            previewOf(banner.width(), banner.height(), bannerIndexed, nullptr, 2)
                .save(preview + "/banner.png");
        }

        // The images go into the icon file in the order of the sizes given.
        writeFile(data + QStringLiteral("mainframe.ico"),
                  iconGroup(QStringLiteral("mainframe"), {48, 32, 16}, Pictures::MainframeIcon,
                            {rgbOf(Qt::white), rgbOf(Pictures::kFrameBlue)}, preview));
        writeFile(data + QStringLiteral("diary.ico"),
                  iconGroup(QStringLiteral("diary"), {16, 32}, Pictures::DiaryIcon,
                            {rgbOf(Qt::white), rgbOf(Pictures::kCoverBlue)}, preview));
        writeFile(data + QStringLiteral("manifest.xml"), manifest());
        writeFile(data + QStringLiteral("version.bin"), versionBlock());

        // These PNGs are saved straight from the drawing at full colour, without quantizing or a
        // mask.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QString path =
                QStringLiteral("%1/res/linux/icons/hicolor/%2x%2/apps/hiyomicho.png").arg(root).arg(size);
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (!Pictures::MainframeIcon(size).save(path, "PNG")) {
                throw std::runtime_error("cannot write " + path.toStdString());
            }
            std::printf("%8s  %s\n", "png", qPrintable(path));
        }
    } catch (const std::exception& e) {
        // Any failure stops the run with a message and exit status 1; files written before it
        // stay.
        std::fprintf(stderr, "resgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
