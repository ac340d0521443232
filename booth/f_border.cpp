#include "booth/f_border.h"

#include "shell/framework/controls.h"
#include "shell/framework/imagecontrol.h"
#include "shell/programfolder.h"

#include <QFileInfo>

Tfrm_border* frm_border = nullptr;

namespace {

// clang-format off
const fw::Control<Tfrm_border> kControls[] = {
    // kind                  member                       name            position and size   picture
    {fw::ControlKind::Image, &Tfrm_border::Image_border,  "Image_border", {0, 0, 240, 180},   "sample_border.png", "", "", nullptr, fw::Stretch},
};
// clang-format on

} // namespace

Tfrm_border::Tfrm_border()
{
    setObjectName(QStringLiteral("frm_border"));
    fw::setBackground(this, fw::buttonFaceColor());
    setStayOnTop(true);
    // Shown with the booth and over it: the booth keeps the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // One pixel wider and taller than the border image: the last column and row show the
    // background as a thin line along the right and bottom of the preview area.
    setFixedBounds(242 + 25, 206 + 25, 241, 181);

    fw::makeControls(this, kControls);

    setColorKey(true);
}

void Tfrm_border::FormCreate()
{
    BorderIndex = 176;
    LoadBorder();
}

QString Tfrm_border::borderPath(int n)
{
    return ProgramFolder() + QStringLiteral("花边/") + QString::number(n) + QStringLiteral(".bmp");
}

void Tfrm_border::LoadBorder()
{
    fw::Picture picture = Image_border->picture();
    const QString path = borderPath(BorderIndex);
    if (QFileInfo::exists(path)) {
        picture.loadFromFile(path);
    } else {
        // Fall back by one number without checking: if that file is missing too, the error leaves
        // this handler with BorderIndex lowered and the previous picture on screen.
        --BorderIndex;
        picture.loadFromFile(borderPath(BorderIndex));
    }
    picture.setTransparentColor(qRgb(255, 255, 255));
    Image_border->setPicture(picture);
}
