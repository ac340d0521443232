#include "pictures.h"

#include "borders.h"
#include "paint.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <utility>

namespace artgen {
namespace {

double smoothstep(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

} // namespace

QImage framePicture()
{
    constexpr int W = 660;
    constexpr int H = 440;
    // How far the edge fades in on each side: left, right, top, bottom.
    constexpr double left = 14, right = 15, top = 18, bottom = 14;
    const QColor rim(0xDC, 0xF3, 0xDC);
    const QColor shade(0xB4, 0xCC, 0xB8);
    const QColor white(255, 255, 255);
    QImage image(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < W; ++x) {
            // Position across the band, 0 at the outer edge and 1 where it meets the white, for the nearest side.
            const double u = std::min({x / left, (W - 1 - x) / right, y / top, (H - 1 - y) / bottom});
            if (u >= 1) {
                line[x] = white.rgb();
                continue;
            }
            // The outermost pixel is the pale rim; a grey-green shade follows and fades smoothly to white.
            QColor c = u < 0.2 ? mix(rim, shade, smoothstep(u / 0.2)) : mix(shade, white, smoothstep((u - 0.2) / 0.8));
            if (u == 0)
                c = rim;
            line[x] = c.rgb();
        }
    }
    // Keep the band off pure white even where it has faded almost completely.
    for (int y = 0; y < H; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const double u = std::min({x / left, (W - 1 - x) / right, y / top, (H - 1 - y) / bottom});
            if (u < 1 && (line[x] & 0xFFFFFFu) == 0xFFFFFFu)
                line[x] = qRgb(253, 254, 253);
        }
    }
    return image;
}

bool writePictures(const QString& dir, QString* error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    const QList<std::pair<const char*, QImage>> pictures{
        {"frame.png", framePicture()},
        {"portrait.png", portrait()},
        {"splash_photo.png", splashPhoto()},
        {"splash_1.png", splashSample(1)},
        {"splash_2.png", splashSample(2)},
        {"splash_3.png", splashSample(3)},
        {"splash_4.png", splashSample(4)},
        {"icon.png", programIcon()},
        {"logo.png", logo()},
        {"sample_border.png", renderSampleBorder()},
        {"btn_left.png", arrowButton(false)},
        {"btn_right.png", arrowButton(true)},
        {"btn_shot.png", shotButton()},
        {"btn_camera.png", cameraButton()},
        {"btn_power.png", powerButton()},
        {"btn_printer.png", printerButton()},
        {"btn_green.png", backButton()},
        {"glyph_help.png", glyph(Glyph::Help)},
        {"glyph_picture.png", glyph(Glyph::Picture)},
        {"glyph_save.png", glyph(Glyph::Save)},
    };
    for (const auto& [name, image] : pictures) {
        // Opaque pictures are stored as 24-bit RGB; only the icon keeps its alpha channel.
        const QImage stored = image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB888);
        if (!stored.save(QDir(dir).filePath(QString::fromLatin1(name)), "PNG")) {
            *error = QStringLiteral("cannot write %1 into %2").arg(QString::fromLatin1(name), dir);
            return false;
        }
    }
    return true;
}

bool writeIcons(const QString& dir, QString* error)
{
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QDir(dir).filePath(QStringLiteral("%1x%1/apps").arg(size));
        if (!QDir().mkpath(folder)) {
            *error = QStringLiteral("cannot create %1").arg(folder);
            return false;
        }
        if (!programIcon(size).save(QDir(folder).filePath(QStringLiteral("framebooth.png")), "PNG")) {
            *error = QStringLiteral("cannot write the %1 pixel icon into %2").arg(size).arg(folder);
            return false;
        }
    }
    return true;
}

} // namespace artgen
