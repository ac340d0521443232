#include "sheet/f_select.h"

#include "shell/framework/widgets/controls.h"
#include "shell/framework/widgets/imagecontrol.h"

Tfrm_select* frm_select = nullptr;

namespace {

// Fills the client area (and follows its size); the frame's bottom-left colour is left undrawn and
// shows the background.
const fw::Control<Tfrm_select> kControls[] = {
    fw::row::Image{.member = &Tfrm_select::Image1,
                   .name = "Image1",
                   .geometry = {0, 0, 150, 120},
                   .picture = "frame.png",
                   .accessibleName = "选中框",
                   .stretch = true,
                   .transparent = true},
};

} // namespace

Tfrm_select::Tfrm_select()
{
    setObjectName(QStringLiteral("frm_select"));
    setAccessibleName(QStringLiteral("选中标记"));
    fw::setBackground(this, fw::buttonFaceColor());
    setStayOnTop(true);
    // Shown over a slot of the panel while a picture is dragged there: the panel keeps the keyboard.
    setTakesKeyboard(false);
    setBounds(0, 0, 150, 120);

    fw::makeControls(this, kControls);

    setColorKey(true);
}

void Tfrm_select::resizeEvent(QResizeEvent* event)
{
    Image1->setGeometry(rect());
    fw::Form::resizeEvent(event);
}
