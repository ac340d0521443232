#pragma once

#include "shell/framework/widgets/form.h"

namespace fw {
class ImageControl;
}

// The compositor: a small stay-on-top window over the booth's result image in which a shot's two
// layers (the preview copy beneath, the border above with its white left undrawn) are painted by
// the window system, then read back.
class Tfrm_getpic : public fw::Form
{
    Q_OBJECT
public:
    Tfrm_getpic();

    void FormCreate() override;

    fw::ImageControl* Image_people;
    fw::ImageControl* Image_border;
};
