#pragma once

#include "shell/framework/widgets/form.h"

namespace fw {
class ImageControl;
}

// The border overlay: a stay-on-top, colour-keyed window laid exactly over the booth's preview
// area. It shows the current border of the catalogue; the border's white is see-through, so the
// picture beneath shows through and clicks there reach the booth.
class Tfrm_border : public fw::Form
{
    Q_OBJECT
public:
    Tfrm_border();

    void FormCreate() override;

    // Loads the border file for BorderIndex, falling back by exactly one number when it is missing.
    void LoadBorder();

    // The catalogue file for number n.
    static QString borderPath(int n);

    fw::ImageControl* Image_border;
    qint32 BorderIndex = 0;
};

extern Tfrm_border* frm_border;
