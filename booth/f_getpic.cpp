#include "booth/f_getpic.h"

#include "shell/framework/controls.h"
#include "shell/framework/imagecontrol.h"

Tfrm_getpic::Tfrm_getpic()
{
    setObjectName(QStringLiteral("frm_getpic"));
    fw::setBackground(this, fw::buttonFaceColor());
    setStayOnTop(true);
    setFixedBounds(578, 230, 240, 180);

    Image_people = new fw::ImageControl(this);
    Image_people->setObjectName(QStringLiteral("Image_people"));
    Image_people->setGeometry(0, 0, 240, 180);
    Image_people->setStretch(true);

    Image_border = new fw::ImageControl(this);
    Image_border->setObjectName(QStringLiteral("Image_border"));
    Image_border->setGeometry(0, 0, 240, 180);
    Image_border->setStretch(true);
    Image_border->setTransparent(true);
    Image_border->setCursor(Qt::PointingHandCursor);
}

void Tfrm_getpic::FormCreate()
{
    fw::Picture empty;
    empty.setTransparentColor(qRgb(255, 255, 255));
    Image_border->setPicture(empty);
}
