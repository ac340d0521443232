#pragma once

#include "shell/framework/widgets/form.h"

namespace fw {
class ImageControl;
}

// The marker of the current slot: a small colour-keyed window showing only the soft edge of the
// frame picture, as a frame around the slot beneath.
class Tfrm_select : public fw::Form
{
    Q_OBJECT
public:
    Tfrm_select();

    fw::ImageControl* Image1;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

extern Tfrm_select* frm_select;
