#include "booth/f_getpic.h"

#include "shell/framework/widgets/controls.h"
#include "shell/framework/widgets/imagecontrol.h"

namespace {

// The preview copy beneath, the border above it.
const fw::Control<Tfrm_getpic> kControls[] = {
    fw::row::Image{.member = &Tfrm_getpic::Image_people,
                   .name = "Image_people",
                   .geometry = {0, 0, 240, 180},
                   .accessibleName = "预览的副本",
                   .stretch = true},
    fw::row::Image{.member = &Tfrm_getpic::Image_border,
                   .name = "Image_border",
                   .geometry = {0, 0, 240, 180},
                   .accessibleName = "合成的边框",
                   .stretch = true,
                   .transparent = true,
                   .cursor = Qt::PointingHandCursor},
};

} // namespace

Tfrm_getpic::Tfrm_getpic()
{
    setObjectName(QStringLiteral("frm_getpic"));
    setAccessibleName(QStringLiteral("拍照合成"));
    fw::setBackground(this, fw::buttonFaceColor());
    setStayOnTop(true);
    // Shown for one timer tick during a shot: it must not take the keyboard from the booth.
    setTakesKeyboard(false);
    setFixedBounds(578, 230, 240, 180);

    fw::makeControls(this, kControls);
}

void Tfrm_getpic::FormCreate()
{
    fw::Picture empty;
    empty.setTransparentColor(qRgb(255, 255, 255));
    Image_border->setPicture(empty);
}
