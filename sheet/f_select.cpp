#include "sheet/f_select.h"

#include "shell/framework/controls.h"
#include "shell/framework/imagecontrol.h"

Tfrm_select* frm_select = nullptr;

Tfrm_select::Tfrm_select()
{
    setObjectName(QStringLiteral("frm_select"));
    fw::setBackground(this, fw::buttonFaceColor());
    setStayOnTop(true);
    setBounds(0, 0, 150, 120);

    // Fills the client area; the frame's bottom-left colour is left undrawn and shows the background.
    Image1 = new fw::ImageControl(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setStretch(true);
    Image1->setTransparent(true);
    Image1->setPicture(fw::artPicture(QStringLiteral("frame.png")));

    setColorKey(true);
}

void Tfrm_select::resizeEvent(QResizeEvent* event)
{
    Image1->setGeometry(rect());
    fw::Form::resizeEvent(event);
}
