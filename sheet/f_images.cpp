#include "sheet/f_images.h"

#include "sheet/f_select.h"
#include "sheet/report/pictureobject.h"
#include "shell/cue.h"
#include "shell/framework/widgets/controls.h"
#include "shell/framework/widgets/imagecontrol.h"
#include "shell/framework/widgets/linklabel.h"
#include "shell/framework/widgets/shapebutton.h"

#include <QFile>
#include <QFrame>
#include <QLabel>

TFrm_Images* Frm_Images = nullptr;

namespace {

// Slot geometry in panel client pixels: a 3 × 3 grid of small slots and two large ones below.
constexpr Tstation kSlotTable[TFrm_Images::kSlotCount] = {
    {10, 12, 150, 120},   {160, 12, 150, 120},  {310, 12, 150, 120},  {10, 132, 150, 120},
    {160, 132, 150, 120}, {310, 132, 150, 120}, {10, 252, 150, 120},  {160, 252, 150, 120},
    {310, 252, 150, 120}, {10, 372, 225, 168},  {235, 372, 225, 168},
};

using fw::ControlKind;
using Row = fw::Control<TFrm_Images>;

// The fixed controls of the panel, in stacking order; the slot images are created later by
// FormCreate and lie above them.
// clang-format off
const Row kControls[] = {
    // kind                      member                         name              position and size     picture            caption                        hint             handler                               options
    {ControlKind::Image,         &TFrm_Images::Image_back,      "Image_back",     {0, 0, 754, 576},     "frame.png",       "",                            "",              nullptr,                              fw::Stretch | fw::ArrowCursor},
    {ControlKind::PictureButton, &TFrm_Images::btn_setpic,      "btn_setpic",     {504, 72, 105, 121},  "btn_printer.png", "",                            "打印保存",      &TFrm_Images::btn_setpicClick,          fw::FixedSize},
    {ControlKind::PictureButton, &TFrm_Images::RzShapeButton1,  "RzShapeButton1", {504, 200, 105, 113}, "btn_green.png",   "",                            "返回拍面版照",  &TFrm_Images::RzShapeButton1Click,      fw::FixedSize | fw::HintHidden},
    {ControlKind::Label,         &TFrm_Images::Label5,          "Label5",         {624, 120, 97, 13},   "",                "打印保存"},
    {ControlKind::Label,         &TFrm_Images::Label6,          "Label6",         {624, 240, 97, 13},   "",                "返回继续"},
    {ControlKind::Label,         &TFrm_Images::Label1,          "Label1",         {520, 448, 89, 13},   "",                "Version:        1.0"},
    {ControlKind::Label,         &TFrm_Images::Label4,          "Label4",         {520, 472, 129, 13},  "",                "Author:         Framebooth"},
    {ControlKind::Label,         &TFrm_Images::Label2,          "Label2",         {520, 496, 49, 13},   "",                "Email:"},
    {ControlKind::Label,         &TFrm_Images::Label3,          "Label3",         {520, 520, 42, 13},   "",                "Website:"},
    {ControlKind::Rule,          &TFrm_Images::Panel1,          "Panel1",         {488, 48, 1, 473}},
    {ControlKind::Rule,          &TFrm_Images::Panel2,          "Panel2",         {456, 360, 241, 1}},
    {ControlKind::Image,         &TFrm_Images::Image1,          "Image1",         {512, 360, 153, 89},  "logo.png",        "",                            "",              nullptr,                              fw::Stretch},
    {ControlKind::LinkLabel,     &TFrm_Images::RzURLLabel2,     "RzURLLabel2",    {584, 496, 119, 13},  "",                "hi@framebooth.example"},
    {ControlKind::LinkLabel,     &TFrm_Images::RzURLLabel1,     "RzURLLabel1",    {584, 520, 114, 13},  "",                "framebooth.example"},
};
// clang-format on

} // namespace

TFrm_Images::TFrm_Images()
{
    setObjectName(QStringLiteral("Frm_Images"));
    fw::setBackground(this, fw::buttonFaceColor());
    setStayOnTop(true);
    setFixedBounds(160, 96, 754, 576);

    fw::makeControls(this, kControls);
    for (fw::LinkLabel* link : {RzURLLabel2, RzURLLabel1})
        link->setBackgroundColor(QColor(0xFF, 0xFB, 0xF0));
    // Names for screen readers where no hint names the control.
    Image_back->setAccessibleName(QStringLiteral("背景"));
    Image1->setAccessibleName(QStringLiteral("标志"));

    Q_INIT_RESOURCE(sheetreport);
    QFile templ(QStringLiteral(":/sheet/sheetreport.json"));
    if (templ.open(QIODevice::ReadOnly))
        frxReport1.loadTemplate(templ.readAll());
}

TFrm_Images::~TFrm_Images() = default;

void TFrm_Images::FormCreate()
{
    for (int i = 0; i < kSlotCount; ++i)
        Stations[i] = std::make_unique<Tstation>(kSlotTable[i]);
    for (int i = 0; i < kSlotCount; ++i) {
        // Owned by and placed on the panel through its instance variable, which is already set.
        fw::ImageControl* slot = fw::makeImage(
            Frm_Images, QStringLiteral("SlotImage%1").arg(i),
            QRect(Stations[i]->Left, Stations[i]->Top, Stations[i]->Width, Stations[i]->Height), {}, fw::Stretch);
        slot->setVisible(true);
        {
            auto canvas = slot->canvas();
            canvas->setPenStyle(fw::Canvas::PenStyle::Dot);
            canvas->setPenWidth(1);
            canvas->setPenColor(QColor(0x00, 0xFF, 0x00));
            canvas->rectangle(0, 0, slot->width(), slot->height());
        }
        slot->setCursor(Qt::PointingHandCursor);
        // The hint identifies the slot; it is never shown.
        slot->setHint(QString::number(i));
        slot->setShowHint(false);
        slot->setAccessibleName(QStringLiteral("第 %1 张").arg(i + 1)); // as the booth's counter says it
        slot->setDragCursor(Qt::PointingHandCursor);
        slot->setAutomaticDrag(true);
        slot->setDropHandler([this, slot](QObject* source) { ImagesDragDrop(slot, source); });
        slot->setDragOverHandler([this](QObject* source) { return ImagesDragOver(source); });
        slot->canvas()->textOut(10, 10, QString::number(i + 1));
        SlotImages[i] = slot;
    }
    // The horizontal rule runs from under the last column of small slots across the logo: it paints
    // above both, so the whole of it shows.
    Panel2->raise();
    CurrentSlot = 0;
}

bool TFrm_Images::ImagesDragOver(QObject* source) const
{
    return qobject_cast<fw::ImageControl*>(source) != nullptr;
}

void TFrm_Images::ImagesDragDrop(QObject*, QObject* source)
{
    auto* slot = qobject_cast<fw::ImageControl*>(source);
    if (!slot)
        return;
    frm_select->hide();
    const QString cue = PlayCue(QStringLiteral("Clink.wav"));
    Q_UNUSED(cue);
    frm_select->setBounds(slot->x() + x(), slot->y() + y(), slot->width(), slot->height());
    CurrentSlot = slot->hint().toInt();
    frm_select->show();
    frm_select->setFocus();
}

bool TFrm_Images::FillCurrentSlot(const fw::Picture& picture)
{
    SlotImages[CurrentSlot]->setPicture(picture);
    if (CurrentSlot >= kSlotCount - 1) {
        show();
        return false;
    }
    MoveCursor(CurrentSlot + 1);
    return true;
}

void TFrm_Images::RestoreSlot(int slot, const fw::Picture& picture)
{
    SlotImages[slot]->setPicture(picture);
}

void TFrm_Images::MoveCursor(int cursor)
{
    CurrentSlot = cursor;
    // The marker follows the cursor without being shown, hidden or resized.
    const fw::ImageControl* next = SlotImages[CurrentSlot];
    frm_select->setLeft(next->x() + x());
    frm_select->setTop(next->y() + y());
}

void TFrm_Images::RzShapeButton1Click()
{
    frm_select->hide();
    hide();
}

void TFrm_Images::btn_setpicClick()
{
    for (int i = 0; i < kSlotCount; ++i) {
        const fw::ImageControl* slot = SlotImages[i];
        auto* picture =
            frxReport1.findObject<report::PictureObject>(QStringLiteral("picture") + QString::number(i + 1));
        if (!picture)
            continue;
        // Extended precision, no rounding.
        picture->setLeft(static_cast<long double>(slot->x()) * 0.9L + 10);
        picture->setTop(static_cast<long double>(slot->y()) * 0.85L + 10);
        picture->setWidth(static_cast<long double>(slot->width()) * 0.9L);
        picture->setHeight(static_cast<long double>(slot->height()) * 0.9L);
        picture->setPicture(slot->picture().image());
    }
    frxReport1.showReport(this);
}
