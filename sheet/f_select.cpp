#include "sheet/f_select.h"

#include "shell/framework/widgets/controls.h"
#include "shell/framework/widgets/imagecontrol.h"

Tfrm_select* frm_select = nullptr;

namespace {

// Fills the client area (and follows its size); the frame's bottom-left colour is left undrawn and
// shows the background.
// clang-format off
const fw::Control<Tfrm_select> kControls[] = {
    // kind                  member                 name      position and size   picture
    {fw::ControlKind::Image, &Tfrm_select::Image1,  "Image1", {0, 0, 150, 120},   "frame.png", "", "", nullptr, fw::Stretch | fw::Transparent},
};
// clang-format on

} // namespace

Tfrm_select::Tfrm_select()
{
    setObjectName(QStringLiteral("frm_select"));
    fw::setBackground(this, fw::buttonFaceColor());
    setStayOnTop(true);
    setBounds(0, 0, 150, 120);

    fw::makeControls(this, kControls);

    setColorKey(true);
}

void Tfrm_select::resizeEvent(QResizeEvent* event)
{
    Image1->setGeometry(rect());
    fw::Form::resizeEvent(event);
}
