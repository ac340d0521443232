#pragma once

#include "shell/framework/widgets/form.h"

#include <memory>
#include <span>

namespace fw {
template <class Window> struct Control;
class GlyphButton;
class Picture;
class ImageControl;
class LinkLabel;
class MediaPlayer;
class SavePictureDialog;
class ScreenAwake;
class ShapeButton;
class Timer;
} // namespace fw
class QLabel;
class CaptureSurface;
class Tfrm_getpic;

// The booth window: the live preview area under the border overlay, the result image of the last
// shot, the border and shot buttons, the camera and close buttons, three tool buttons, the shot
// counter and a link label. It owns the booth state and routes every user action.
class TFrm_main : public fw::Form
{
    Q_OBJECT
public:
    TFrm_main();
    ~TFrm_main() override;

    // The rows the window builds its controls from, in stacking order.
    static std::span<const fw::Control<TFrm_main>> controlTable();

    void FormCreate() override;
    bool FormCloseQuery() override { return true; }

    // Handlers.
    void Image_peopleClick();
    void bBtnstartClick();
    void btn_setpicClick();
    void BtnrightClick();
    void BtnleftClick();
    void Timer1Timer();
    void BtnshowClick();
    void RzBitBtn1Click();
    void BBtncloseClick();

    // Named operations of the action list.
    void getPicExecute();
    void setPicExecute();
    void savepicExecute();
    void AddImagesExecute();

    // Puts the last shot of an earlier run back: the result image, the counter and the save button.
    void RestoreLastShot(const fw::Picture& picture, const QString& counter, bool saveVisible);

signals:
    // A shot has gone into slot `slot` of the sheet; the result image, the counter, the save button
    // and the sheet's cursor show the state after it.
    void shotAdded(int slot);

public:
    // Controls.
    fw::ImageControl* Image_back;
    fw::ImageControl* Image_people;
    fw::ImageControl* image_getpic;
    fw::ShapeButton* Btnleft;
    fw::ShapeButton* btn_setpic;
    fw::ShapeButton* Btnright;
    fw::ShapeButton* bBtnstart;
    fw::ShapeButton* BBtnclose;
    fw::GlyphButton* RzBitBtn1;
    fw::GlyphButton* Btnshow;
    fw::GlyphButton* BtnSaveAs;
    QLabel* LabNum;
    fw::LinkLabel* RzURLLabel1;
    fw::MediaPlayer* MP;
    fw::Timer* Timer1;
    fw::SavePictureDialog* SavePicDialog;

    // State.
    // Owned by the booth: created by FormCreate without a framework owner, destroyed when the
    // booth closes (or, if it never closes, with it).
    Tfrm_getpic* Compositor = nullptr;
    QString SoundPath;
    bool CameraOn = false;
    qint32 Direction = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void releaseCompositor();

    std::unique_ptr<fw::ScreenAwake> m_screenAwake; // held while the preview runs
};

// The current preview surface, or none.
extern CaptureSurface* CaptureWnd;

extern TFrm_main* Frm_main;
