#pragma once

#include "shell/framework/widgets/form.h"

namespace fw {
class ImageControl;
}

// The splash window shown during start-up: a framed photograph and four sample photographs,
// centred on the desktop.
class TF_splash : public fw::Form
{
    Q_OBJECT
public:
    TF_splash();

    fw::ImageControl* Image1;
    fw::ImageControl* Image2;
    fw::ImageControl* Image3;
    fw::ImageControl* Image4;
    fw::ImageControl* Image5;
};
