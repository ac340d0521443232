/*
 * Builds a fixed-size window in its constructor, centred on the primary screen and filled from a
 * static table of image rows.
 */
#include "shell/splash.h"

#include "shell/framework/widgets/controls.h"
#include "shell/framework/widgets/imagecontrol.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// A framed photograph and four sample photographs beside it.
// clang-format off
const fw::Control<TF_splash> kControls[] = {
    fw::row::Image{.member = &TF_splash::Image1, .name = "Image1", .geometry = {0, 0, 241, 185},   .picture = "splash_photo.png"},
    fw::row::Image{.member = &TF_splash::Image2, .name = "Image2", .geometry = {240, 0, 121, 90},  .picture = "splash_1.png", .stretch = true},
    fw::row::Image{.member = &TF_splash::Image3, .name = "Image3", .geometry = {240, 90, 121, 90}, .picture = "splash_2.png", .stretch = true},
    fw::row::Image{.member = &TF_splash::Image4, .name = "Image4", .geometry = {360, 0, 121, 90},  .picture = "splash_3.png", .stretch = true},
    fw::row::Image{.member = &TF_splash::Image5, .name = "Image5", .geometry = {360, 90, 121, 90}, .picture = "splash_4.png", .stretch = true},
};
// clang-format on

} // namespace

TF_splash::TF_splash()
{
    setObjectName(QStringLiteral("F_splash"));
    setWindowTitle(QStringLiteral("F_splash"));
    fw::setBackground(this, fw::buttonFaceColor());
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    // Smaller than the table's extent of 481 by 185, so the outermost pixels at right and bottom
    // are clipped.
    const QSize size(479, 179);
    // The screen's origin is added because it need not be (0, 0); 1920 by 1080 at the origin gives
    // (720, 450).
    setBounds(desktop.x() + (desktop.width() - size.width()) / 2, desktop.y() + (desktop.height() - size.height()) / 2,
              size.width(), size.height());

    // The image pointers have no initial value, so nothing may read them before this.
    fw::makeControls(this, kControls);
}
