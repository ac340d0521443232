#include "shell/splash.h"

#include "shell/framework/widgets/controls.h"
#include "shell/framework/widgets/imagecontrol.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// A framed photograph and four sample photographs beside it.
// clang-format off
const fw::Control<TF_splash> kControls[] = {
    // kind                  member              name      position and size     picture
    {fw::ControlKind::Image, &TF_splash::Image1, "Image1", {0, 0, 241, 185},     "splash_photo.png"},
    {fw::ControlKind::Image, &TF_splash::Image2, "Image2", {240, 0, 121, 90},    "splash_1.png", "", "", nullptr, fw::Stretch},
    {fw::ControlKind::Image, &TF_splash::Image3, "Image3", {240, 90, 121, 90},   "splash_2.png", "", "", nullptr, fw::Stretch},
    {fw::ControlKind::Image, &TF_splash::Image4, "Image4", {360, 0, 121, 90},    "splash_3.png", "", "", nullptr, fw::Stretch},
    {fw::ControlKind::Image, &TF_splash::Image5, "Image5", {360, 90, 121, 90},   "splash_4.png", "", "", nullptr, fw::Stretch},
};
// clang-format on

} // namespace

TF_splash::TF_splash()
{
    setObjectName(QStringLiteral("F_splash"));
    setWindowTitle(QStringLiteral("F_splash"));
    fw::setBackground(this, fw::buttonFaceColor());
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    const QSize size(479, 179);
    setBounds(desktop.x() + (desktop.width() - size.width()) / 2, desktop.y() + (desktop.height() - size.height()) / 2,
              size.width(), size.height());

    fw::makeControls(this, kControls);
}
