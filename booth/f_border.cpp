#include "booth/f_border.h"

#include "shell/framework/files/error.h"
#include "shell/framework/widgets/controls.h"
#include "shell/framework/widgets/imagecontrol.h"
#include "shell/programfolder.h"

#include <QFileInfo>

Tfrm_border* frm_border = nullptr;

namespace {

// The folder of the border catalogue in the program folder.
QString catalogueName()
{
    return QStringLiteral("花边");
}

QString fileName(int n)
{
    return QString::number(n) + QStringLiteral(".bmp");
}

const fw::Control<Tfrm_border> kControls[] = {
    fw::row::Image{.member = &Tfrm_border::Image_border,
                   .name = "Image_border",
                   .geometry = {0, 0, 240, 180},
                   .picture = "sample_border.png",
                   .accessibleName = "当前边框",
                   .stretch = true},
};

} // namespace

Tfrm_border::Tfrm_border()
{
    setObjectName(QStringLiteral("frm_border"));
    setAccessibleName(QStringLiteral("边框"));
    fw::setBackground(this, fw::buttonFaceColor());
    setStayOnTop(true);
    // Shown with the booth and over it: the booth keeps the keyboard.
    setTakesKeyboard(false);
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
    return ProgramSubfolder::shownPath(catalogueName(), fileName(n));
}

void Tfrm_border::LoadBorder()
{
    // The catalogue may be under its name's GBK bytes (copied from Windows); its files are then
    // reached through the folder's handle, and messages still name them under the folder's name.
    const ProgramSubfolder catalogue(catalogueName());
    fw::Picture picture = Image_border->picture();
    try {
        const QString path = catalogue.filePath(fileName(BorderIndex));
        if (QFileInfo::exists(path)) {
            picture.loadFromFile(path);
        } else {
            // Fall back by one number without checking: if that file is missing too, the error leaves
            // this handler with BorderIndex lowered and the previous picture on screen.
            --BorderIndex;
            picture.loadFromFile(catalogue.filePath(fileName(BorderIndex)));
        }
    } catch (const fw::Error& error) {
        throw fw::Error(catalogue.shownMessage(error.message()));
    }
    picture.setTransparentColor(qRgb(255, 255, 255));
    Image_border->setPicture(picture);
}
