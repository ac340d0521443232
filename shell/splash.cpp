#include "shell/splash.h"

#include "shell/framework/controls.h"
#include "shell/framework/imagecontrol.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

struct SplashImage
{
    const char* name;
    QRect geometry;
    const char* picture;
    bool stretch;
};

const SplashImage kImages[] = {
    {"Image1", {0, 0, 241, 185}, "splash_photo.png", false}, {"Image2", {240, 0, 121, 90}, "splash_1.png", true},
    {"Image3", {240, 90, 121, 90}, "splash_2.png", true},    {"Image4", {360, 0, 121, 90}, "splash_3.png", true},
    {"Image5", {360, 90, 121, 90}, "splash_4.png", true},
};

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

    fw::ImageControl** targets[] = {&Image1, &Image2, &Image3, &Image4, &Image5};
    for (size_t i = 0; i < std::size(kImages); ++i) {
        auto* image = new fw::ImageControl(this);
        image->setObjectName(QString::fromLatin1(kImages[i].name));
        image->setGeometry(kImages[i].geometry);
        image->setStretch(kImages[i].stretch);
        image->setPicture(fw::artPicture(QString::fromLatin1(kImages[i].picture)));
        *targets[i] = image;
    }
}
