/*
 * Collects shots on a panel of eleven image slots and hands them to a print report. The
 * constructor builds the fixed controls and loads the report template; FormCreate then adds the
 * slots, and must run before a slot is filled, restored or printed, since SlotImages holds null
 * pointers until then. FillCurrentSlot and the drop handler share CurrentSlot, the index the next
 * shot goes to, and both place the separate marker window frm_select over that slot.
 * btn_setpicClick finally copies the slots' geometry and pictures into the report.
 */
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

namespace row = fw::row;

// The fixed controls of the panel, in stacking order; the slot images are created later by
// FormCreate and lie above them.
// clang-format off
const fw::Control<TFrm_Images> kControls[] = {
    row::Image{.member = &TFrm_Images::Image_back,              .name = "Image_back",     .geometry = {0, 0, 754, 576},     .picture = "frame.png",       .accessibleName = "背景", .stretch = true, .cursor = Qt::ArrowCursor},
    row::PictureButton{.member = &TFrm_Images::btn_setpic,      .name = "btn_setpic",     .position = {504, 72},  .size = {105, 121}, .picture = "btn_printer.png", .hint = "打印保存",     .handler = &TFrm_Images::btn_setpicClick},
    row::PictureButton{.member = &TFrm_Images::RzShapeButton1,  .name = "RzShapeButton1", .position = {504, 200}, .size = {105, 113}, .picture = "btn_green.png",   .hint = "返回拍面版照", .showHint = false, .handler = &TFrm_Images::RzShapeButton1Click},
    row::Label{.member = &TFrm_Images::Label5,                  .name = "Label5",         .geometry = {624, 120, 97, 13},   .caption = "打印保存"},
    row::Label{.member = &TFrm_Images::Label6,                  .name = "Label6",         .geometry = {624, 240, 97, 13},   .caption = "返回继续"},
    row::Label{.member = &TFrm_Images::Label1,                  .name = "Label1",         .geometry = {520, 448, 89, 13},   .caption = "Version:        1.0"},
    row::Label{.member = &TFrm_Images::Label4,                  .name = "Label4",         .geometry = {520, 472, 129, 13},  .caption = "Author:         Framebooth"},
    row::Label{.member = &TFrm_Images::Label2,                  .name = "Label2",         .geometry = {520, 496, 49, 13},   .caption = "Email:"},
    row::Label{.member = &TFrm_Images::Label3,                  .name = "Label3",         .geometry = {520, 520, 42, 13},   .caption = "Website:"},
    row::Rule{.member = &TFrm_Images::Panel1,                   .name = "Panel1",         .geometry = {488, 48, 1, 473}},
    row::Rule{.member = &TFrm_Images::Panel2,                   .name = "Panel2",         .geometry = {456, 360, 241, 1}},
    row::Image{.member = &TFrm_Images::Image1,                  .name = "Image1",         .geometry = {512, 360, 153, 89},  .picture = "logo.png",        .accessibleName = "标志", .stretch = true},
    row::LinkLabel{.member = &TFrm_Images::RzURLLabel2,         .name = "RzURLLabel2",    .geometry = {584, 496, 119, 13},  .caption = "hi@framebooth.example"},
    row::LinkLabel{.member = &TFrm_Images::RzURLLabel1,         .name = "RzURLLabel1",    .geometry = {584, 520, 114, 13},  .caption = "framebooth.example"},
};
// clang-format on

} // namespace

TFrm_Images::TFrm_Images()
{
    setObjectName(QStringLiteral("Frm_Images"));
    setAccessibleName(QStringLiteral("照片组面板"));
    fw::setBackground(this, fw::buttonFaceColor());
    setStayOnTop(true);
    setFixedBounds(160, 96, 754, 576);

    // The link label pointers have no initial value, so the table has to be built before the loop
    // below uses them.
    fw::makeControls(this, controlTable());
    for (fw::LinkLabel* link : {RzURLLabel2, RzURLLabel1})
        link->setBackgroundColor(QColor(0xFF, 0xFB, 0xF0));

    // Registers the resource by hand, as Qt needs when it is linked in from a static library; the
    // path below is not found before that. If the template does not open, the constructor still
    // finishes, and btn_setpicClick passes over the picture objects it cannot find.
    Q_INIT_RESOURCE(sheetreport);
    QFile templ(QStringLiteral(":/sheet/sheetreport.json"));
    if (templ.open(QIODevice::ReadOnly))
        frxReport1.loadTemplate(templ.readAll());
}

TFrm_Images::~TFrm_Images() = default;

std::span<const fw::Control<TFrm_Images>> TFrm_Images::controlTable()
{
    // The array has static storage, so the span stays valid after the call.
    return kControls;
}

void TFrm_Images::FormCreate()
{
    for (int i = 0; i < kSlotCount; ++i)
        Stations[i] = std::make_unique<Tstation>(kSlotTable[i]);
    for (int i = 0; i < kSlotCount; ++i) {
        // Owned by and placed on the panel through its instance variable, which is already set.
        fw::ImageControl* slot = fw::makeImage(
            Frm_Images, QStringLiteral("SlotImage%1").arg(i),
            QRect(Stations[i]->Left, Stations[i]->Top, Stations[i]->Width, Stations[i]->Height), {}, {.stretch = true});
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
        // The painted number counts from 1 while the hint counts from 0: the first slot shows "1"
        // and carries the hint "0".
        slot->canvas()->textOut(10, 10, QString::number(i + 1));
        SlotImages[i] = slot;
    }
    // The horizontal rule runs from under the last column of small slots across the logo: it paints
    // above both, so the whole of it shows.
    Panel2->raise();
    // Set directly, because MoveCursor would also move frm_select.
    CurrentSlot = 0;
}

// Tests with the same cast as ImagesDragDrop, so a source accepted here is also one that a drop
// acts on.
bool TFrm_Images::ImagesDragOver(QObject* source) const
{
    return qobject_cast<fw::ImageControl*>(source) != nullptr;
}

// Makes the dragged slot the current one; the slot it is dropped on is not used, and no picture
// moves. Dragging the slot with hint "4" onto slot 7 sets CurrentSlot to 4, so the next shot goes
// into slot 4.
void TFrm_Images::ImagesDragDrop(QObject*, QObject* source)
{
    auto* slot = qobject_cast<fw::ImageControl*>(source);
    if (!slot)
        return;
    // The marker is hidden while it takes its new place and size, and shown again once CurrentSlot
    // is set.
    frm_select->hide();
    const QString cue = PlayCue(QStringLiteral("Clink.wav"));
    Q_UNUSED(cue);
    // Slot positions count from the panel's corner and the marker is placed apart from the panel,
    // so the panel's own position is added: with the panel at 160, 96, slot 4 at 160, 132 puts the
    // marker at 320, 228.
    frm_select->setBounds(slot->x() + x(), slot->y() + y(), slot->width(), slot->height());
    CurrentSlot = slot->hint().toInt();
    frm_select->show();
    frm_select->setFocus();
}

bool TFrm_Images::FillCurrentSlot(const fw::Picture& picture)
{
    SlotImages[CurrentSlot]->setPicture(picture);
    // Tested before the move, so MoveCursor is not given index 11, which lies past the end of
    // SlotImages. Filling slot 9 moves the cursor to 10 and returns true; filling slot 10 leaves
    // it there, so one more shot replaces the picture in that slot.
    if (CurrentSlot >= kSlotCount - 1) {
        show();
        return false;
    }
    MoveCursor(CurrentSlot + 1);
    return true;
}

// Leaves the cursor and the marker alone; a caller that restores shots sets them with MoveCursor.
// The index is not checked here and must be from 0 to 10.
void TFrm_Images::RestoreSlot(int slot, const fw::Picture& picture)
{
    SlotImages[slot]->setPicture(picture);
}

// The index goes straight into SlotImages, so it must be from 0 to 10, with FormCreate done.
void TFrm_Images::MoveCursor(int cursor)
{
    CurrentSlot = cursor;
    // The marker follows the cursor without being shown, hidden or resized.
    const fw::ImageControl* next = SlotImages[CurrentSlot];
    frm_select->setLeft(next->x() + x());
    frm_select->setTop(next->y() + y());
}

// The marker is a form of its own, so it is hidden explicitly along with the panel.
void TFrm_Images::RzShapeButton1Click()
{
    frm_select->hide();
    hide();
}

// Slot i fills the report object named "picture" plus i + 1, so slot 0 goes to "picture1" and slot
// 10 to "picture11". Each press sets geometry and image again for every object found, whether or
// not the slot holds a shot, so the report follows the slots as they are now.
void TFrm_Images::btn_setpicClick()
{
    for (int i = 0; i < kSlotCount; ++i) {
        const fw::ImageControl* slot = SlotImages[i];
        auto* picture =
            frxReport1.findObject<report::PictureObject>(QStringLiteral("picture") + QString::number(i + 1));
        // A template may lack some of the objects; their slots are left out of the report.
        if (!picture)
            continue;
        // Extended precision, no rounding.
        picture->setLeft(static_cast<long double>(slot->x()) * 0.9L + 10);
        // The top is scaled by 0.85 but the other measures by 0.9. Slot 4, at 160, 132 and 150 ×
        // 120 in size, gets left 154, top 122.2, width 135 and height 108.
        picture->setTop(static_cast<long double>(slot->y()) * 0.85L + 10);
        picture->setWidth(static_cast<long double>(slot->width()) * 0.9L);
        picture->setHeight(static_cast<long double>(slot->height()) * 0.9L);
        picture->setPicture(slot->picture().image());
    }
    frxReport1.showReport(this);
}
