#include "booth/f_main.h"

#include "booth/capture/capture.h"
#include "booth/f_border.h"
#include "booth/f_getpic.h"
#include "sheet/f_images.h"
#include "shell/cue.h"
#include "shell/framework/media/mediaplayer.h"
#include "shell/framework/platform/screenawake.h"
#include "shell/framework/widgets/controls.h"
#include "shell/framework/widgets/glyphbutton.h"
#include "shell/framework/widgets/imagecontrol.h"
#include "shell/framework/widgets/linklabel.h"
#include "shell/framework/widgets/savepicturedialog.h"
#include "shell/framework/widgets/shapebutton.h"
#include "shell/framework/widgets/timer.h"
#include "shell/programfolder.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>

#include <utility>

TFrm_main* Frm_main = nullptr;
CaptureSurface* CaptureWnd = nullptr;

namespace {

namespace row = fw::row;

// Every control of the booth window, in stacking order. Picture buttons take their size from
// their picture.
// clang-format off
const fw::Control<TFrm_main> kControls[] = {
    row::Image{.member = &TFrm_main::Image_back,          .name = "Image_back",    .geometry = {0, 0, 613, 446},    .picture = "frame.png",         .accessibleName = "背景",       .stretch = true},
    row::Image{.member = &TFrm_main::Image_people,        .name = "Image_people",  .geometry = {25, 25, 240, 180},  .picture = "portrait.png",      .accessibleName = "预览",       .stretch = true, .handler = &TFrm_main::Image_peopleClick},
    row::Image{.member = &TFrm_main::image_getpic,        .name = "image_getpic",  .geometry = {336, 24, 240, 180}, .picture = "frame.png",         .accessibleName = "拍好的照片", .stretch = true, .handler = &TFrm_main::Image_peopleClick},
    row::PictureButton{.member = &TFrm_main::Btnleft,     .name = "Btnleft",       .position = {24, 224},           .picture = "btn_left.png",      .hint = "向后",           .handler = &TFrm_main::BtnleftClick},
    row::PictureButton{.member = &TFrm_main::btn_setpic,  .name = "btn_setpic",    .position = {96, 216},           .picture = "btn_shot.png",      .hint = "拍照",           .handler = &TFrm_main::btn_setpicClick},
    row::PictureButton{.member = &TFrm_main::Btnright,    .name = "Btnright",      .position = {192, 224},          .picture = "btn_right.png",     .hint = "向前",           .handler = &TFrm_main::BtnrightClick},
    row::PictureButton{.member = &TFrm_main::bBtnstart,   .name = "bBtnstart",     .position = {104, 328},          .picture = "btn_camera.png",    .hint = "打开摄像头",     .handler = &TFrm_main::bBtnstartClick},
    row::PictureButton{.member = &TFrm_main::BBtnclose,   .name = "BBtnclose",     .position = {488, 328},          .picture = "btn_power.png",     .accessibleName = "关闭", .handler = &TFrm_main::BBtncloseClick},
    // Only the glyph buttons take the focus, in their tab order.
    row::GlyphButton{.member = &TFrm_main::RzBitBtn1,     .name = "RzBitBtn1",     .geometry = {336, 208, 30, 25},  .picture = "glyph_help.png",    .hint = "帮助",           .tab = 3, .handler = &TFrm_main::RzBitBtn1Click},
    row::GlyphButton{.member = &TFrm_main::Btnshow,       .name = "Btnshow",       .geometry = {368, 208, 30, 25},  .picture = "glyph_picture.png", .hint = "打开照片组面板", .tab = 2, .handler = &TFrm_main::BtnshowClick},
    row::GlyphButton{.member = &TFrm_main::BtnSaveAs,     .name = "BtnSaveAs",     .geometry = {400, 208, 30, 25},  .picture = "glyph_save.png",    .hint = "另存照片",       .tab = 1, .hidden = true, .handler = &TFrm_main::savepicExecute},
    row::Label{.member = &TFrm_main::LabNum,              .name = "LabNum",        .geometry = {528, 216, 49, 13},  .caption = "第 1 张"},
    row::LinkLabel{.member = &TFrm_main::RzURLLabel1,     .name = "RzURLLabel1",   .geometry = {16, 416, 114, 13},  .caption = "framebooth.example"},
    row::MediaPlayer{.member = &TFrm_main::MP,            .name = "MP"},
    row::Timer{.member = &TFrm_main::Timer1,              .name = "Timer1",        .handler = &TFrm_main::Timer1Timer},
    row::SaveDialog{.member = &TFrm_main::SavePicDialog,  .name = "SavePicDialog"},
};
// clang-format on

} // namespace

TFrm_main::TFrm_main()
{
    setObjectName(QStringLiteral("Frm_main"));
    fw::setBackground(this, Qt::white);
    setFixedBounds(242, 206, 613, 446);

    fw::makeControls(this, controlTable());
    Timer1->setInterval(10);
    SavePicDialog->setDefaultExt(QStringLiteral("bmp"));
    SavePicDialog->setFilter(QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
}

std::span<const fw::Control<TFrm_main>> TFrm_main::controlTable()
{
    return kControls;
}

TFrm_main::~TFrm_main()
{
    releaseCompositor();
}

void TFrm_main::releaseCompositor()
{
    delete std::exchange(Compositor, nullptr);
}

void TFrm_main::FormCreate()
{
    Direction = 0;
    // The compositor has no framework owner: the booth holds it and destroys it when it closes.
    Compositor = new Tfrm_getpic();
    Compositor->FormCreate();
    CameraOn = false;
}

void TFrm_main::showEvent(QShowEvent* event)
{
    fw::Form::showEvent(event);
    Image_peopleClick();
    // The booth is the window a guest starts in, with the focus on the photo sheet button.
    takeKeyboard();
    Btnshow->setFocus();
}

void TFrm_main::closeEvent(QCloseEvent* event)
{
    fw::Form::closeEvent(event);
    if (event->isAccepted()) {
        // A shot still waiting for its tick ends with the window: the compositor goes now.
        Timer1->setEnabled(false);
        releaseCompositor();
    }
}

void TFrm_main::Image_peopleClick()
{
    frm_border->setTop(y() + 25);
    frm_border->setLeft(x() + 25);
    frm_border->show();
}

void TFrm_main::BtnrightClick()
{
    if (Direction == 1)
        Direction = 0;
    SoundPath = PlayCue(QStringLiteral("Clink.wav"));
    frm_border->BorderIndex = frm_border->BorderIndex + 1;
    frm_border->LoadBorder();
}

void TFrm_main::BtnleftClick()
{
    if (Direction == 0)
        Direction = 1;
    SoundPath = PlayCue(QStringLiteral("Clink.wav"));
    if (frm_border->BorderIndex > 1)
        frm_border->BorderIndex = frm_border->BorderIndex - 1;
    frm_border->LoadBorder();
}

void TFrm_main::bBtnstartClick()
{
    if (CameraOn) {
        if (CaptureWnd) {
            win32::SendMessage(CaptureWnd, win32::WM_CAP_DRIVER_DISCONNECT, 0, 0);
            // The stopped surface is not needed any more: remove it so that the preview area shows
            // the booth's own picture again and clicks reach it.
            CaptureWnd->deleteLater();
            CaptureWnd = nullptr;
        }
        m_screenAwake.reset(); // the screen may blank again as it did before
        CameraOn = false;
        return;
    }
    SoundPath = ProgramFolder() + QStringLiteral("sound/UhhhYeah.wav");
    MP->setFileName(SoundPath);
    MP->open(); // an error leaves the handler here: no surface, the camera stays off
    MP->play();

    CaptureWnd =
        win32::capCreateCaptureWindowA("My Own Capture Window", win32::WS_CHILD | win32::WS_VISIBLE, Image_people->x(),
                                       Image_people->y(), Image_people->width(), Image_people->height(), this, 0);
    if (CaptureWnd) {
        win32::SendMessage(CaptureWnd, win32::WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, 0);
        win32::SendMessage(CaptureWnd, win32::WM_CAP_SET_CALLBACK_ERRORA, 0, 0);
        win32::SendMessage(CaptureWnd, win32::WM_CAP_SET_CALLBACK_STATUSA, 0, 0);
        win32::SendMessage(CaptureWnd, win32::WM_CAP_DRIVER_CONNECT, 0, 0);
        win32::SendMessage(CaptureWnd, win32::WM_CAP_SET_SCALE, 1, 0);
        win32::SendMessage(CaptureWnd, win32::WM_CAP_SET_PREVIEWRATE, 66, 0);
        win32::SendMessage(CaptureWnd, win32::WM_CAP_SET_OVERLAY, 1, 0);
        win32::SendMessage(CaptureWnd, win32::WM_CAP_SET_PREVIEW, 1, 0);
    }
    m_screenAwake = std::make_unique<fw::ScreenAwake>(QStringLiteral("Camera preview"));
    CameraOn = true;
}

void TFrm_main::btn_setpicClick()
{
    SoundPath = PlayCue(QStringLiteral("clickerx.wav"));
    getPicExecute();
    Timer1->setEnabled(true);
    BtnSaveAs->setVisible(true);
    // The border of this shot is already in the compositor: the step affects only the next shot.
    if (Direction == 0)
        Btnright->click();
    else
        Btnleft->click();
}

void TFrm_main::getPicExecute()
{
    Compositor->show();
    fw::Picture border = frm_border->Image_border->picture();
    border.setTransparentColor(qRgb(255, 255, 255));
    Compositor->Image_border->setPicture(border);

    // The booth window's own drawing in the preview area (the camera surface or the sample
    // portrait); windows above it, such as the overlay, are not part of it.
    const QRect area(25, 25, Image_people->width(), Image_people->height());
    QImage copy = clientPixels(area);
    if (copy.size() != Compositor->size())
        copy = copy.scaled(Compositor->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Compositor->Image_people->setPicture(fw::Picture(std::move(copy)));
    Compositor->show();
}

void TFrm_main::Timer1Timer()
{
    setPicExecute();
    Timer1->setEnabled(false);
    Compositor->hide();
    AddImagesExecute();
}

void TFrm_main::setPicExecute()
{
    image_getpic->setPicture(fw::Picture(Compositor->clientPixels(QRect(QPoint(0, 0), Compositor->size()))));
}

void TFrm_main::savepicExecute()
{
    if (SavePicDialog->execute())
        image_getpic->picture().saveToFile(SavePicDialog->fileName());
}

void TFrm_main::AddImagesExecute()
{
    const qint32 slot = Frm_Images->CurrentSlot;
    // At the last slot the panel is open and the counter stays.
    if (Frm_Images->FillCurrentSlot(image_getpic->picture()))
        LabNum->setText(QStringLiteral("第") + QString::number(Frm_Images->CurrentSlot + 1) + QStringLiteral(" 张"));
    emit shotAdded(slot);
}

void TFrm_main::RestoreLastShot(const fw::Picture& picture, const QString& counter, bool saveVisible)
{
    image_getpic->setPicture(picture);
    LabNum->setText(counter);
    BtnSaveAs->setVisible(saveVisible);
}

void TFrm_main::BtnshowClick()
{
    Frm_Images->show();
}

void TFrm_main::RzBitBtn1Click()
{
    // Opened by its bare name, so it is looked up in the current directory. When it is missing the
    // booth shows nothing of its own.
    const QString help = QDir::current().absoluteFilePath(QStringLiteral("help.chm"));
    if (QFileInfo::exists(help))
        QDesktopServices::openUrl(QUrl::fromLocalFile(help));
}

void TFrm_main::BBtncloseClick()
{
    SoundPath = PlayCue(QStringLiteral("clickerx.wav"));
    close();
}
