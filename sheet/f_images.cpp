#include "sheet/f_images.h"

#include "sheet/f_select.h"
#include "sheet/report/pictureobject.h"
#include "shell/cue.h"
#include "shell/framework/controls.h"
#include "shell/framework/imagecontrol.h"
#include "shell/framework/linklabel.h"
#include "shell/framework/shapebutton.h"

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

struct LabelSpec
{
    QLabel* TFrm_Images::*member;
    const char* name;
    QRect geometry;
    const char* caption;
};

const LabelSpec kLabels[] = {
    {&TFrm_Images::Label5, "Label5", {624, 120, 97, 13}, "打印保存"},
    {&TFrm_Images::Label6, "Label6", {624, 240, 97, 13}, "返回继续"},
    {&TFrm_Images::Label1, "Label1", {520, 448, 89, 13}, "Version:        1.0"},
    {&TFrm_Images::Label4, "Label4", {520, 472, 129, 13}, "Author:         Framebooth"},
    {&TFrm_Images::Label2, "Label2", {520, 496, 49, 13}, "Email:"},
    {&TFrm_Images::Label3, "Label3", {520, 520, 42, 13}, "Website:"},
};

fw::LinkLabel* makeLink(QWidget* parent, const QString& name, QRect geometry, const QString& caption)
{
    auto* link = new fw::LinkLabel(parent);
    link->setObjectName(name);
    link->setText(caption);
    link->setGeometry(geometry);
    link->setBackgroundColor(QColor(0xFF, 0xFB, 0xF0));
    return link;
}

} // namespace

TFrm_Images::TFrm_Images()
{
    setObjectName(QStringLiteral("Frm_Images"));
    fw::setBackground(this, fw::buttonFaceColor());
    setStayOnTop(true);
    setFixedBounds(160, 96, 754, 576);

    Image_back = new fw::ImageControl(this);
    Image_back->setObjectName(QStringLiteral("Image_back"));
    Image_back->setGeometry(0, 0, 754, 576);
    Image_back->setStretch(true);
    Image_back->setCursor(Qt::ArrowCursor);
    Image_back->setPicture(fw::artPicture(QStringLiteral("frame.png")));

    btn_setpic = new fw::ShapeButton(this);
    btn_setpic->setObjectName(QStringLiteral("btn_setpic"));
    btn_setpic->setFixedControlSize(105, 121);
    btn_setpic->setPicture(fw::artPicture(QStringLiteral("btn_printer.png")));
    btn_setpic->move(504, 72);
    btn_setpic->setHint(QStringLiteral("打印保存"));
    connect(btn_setpic, &fw::ShapeButton::clicked, this, &TFrm_Images::btn_setpicClick);

    RzShapeButton1 = new fw::ShapeButton(this);
    RzShapeButton1->setObjectName(QStringLiteral("RzShapeButton1"));
    RzShapeButton1->setFixedControlSize(105, 113);
    RzShapeButton1->setPicture(fw::artPicture(QStringLiteral("btn_green.png")));
    RzShapeButton1->move(504, 200);
    RzShapeButton1->setHint(QStringLiteral("返回拍面版照"));
    RzShapeButton1->setShowHint(false);
    connect(RzShapeButton1, &fw::ShapeButton::clicked, this, &TFrm_Images::RzShapeButton1Click);

    for (const LabelSpec& row : kLabels)
        this->*row.member =
            fw::makeLabel(this, QString::fromLatin1(row.name), row.geometry, QString::fromUtf8(row.caption));

    Panel1 = fw::makeRule(this, QStringLiteral("Panel1"), QRect(488, 48, 1, 473));
    Panel2 = fw::makeRule(this, QStringLiteral("Panel2"), QRect(456, 360, 241, 1));

    Image1 = new fw::ImageControl(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(512, 360, 153, 89);
    Image1->setStretch(true);
    Image1->setPicture(fw::artPicture(QStringLiteral("logo.png")));

    RzURLLabel2 = makeLink(this, QStringLiteral("RzURLLabel2"), QRect(584, 496, 119, 13),
                           QStringLiteral("hi@framebooth.example"));
    RzURLLabel1 =
        makeLink(this, QStringLiteral("RzURLLabel1"), QRect(584, 520, 114, 13), QStringLiteral("framebooth.example"));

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
        auto* slot = new fw::ImageControl(Frm_Images);
        slot->setObjectName(QStringLiteral("SlotImage%1").arg(i));
        slot->setStretch(true);
        slot->setVisible(true);
        slot->setGeometry(Stations[i]->Left, Stations[i]->Top, Stations[i]->Width, Stations[i]->Height);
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
    CurrentSlot = CurrentSlot + 1;
    // The marker follows the cursor without being shown, hidden or resized.
    const fw::ImageControl* next = SlotImages[CurrentSlot];
    frm_select->setLeft(next->x() + x());
    frm_select->setTop(next->y() + y());
    return true;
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
