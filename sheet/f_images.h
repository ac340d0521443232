#pragma once

#include "sheet/report/report.h"
#include "shell/framework/widgets/form.h"

#include <array>
#include <memory>
#include <span>

namespace fw {
template <class Window> struct Control;
class ImageControl;
class Picture;
class LinkLabel;
class ShapeButton;
} // namespace fw
class QFrame;
class QLabel;

// A slot of the photo sheet, in panel client pixels.
struct Tstation
{
    qint32 Left;
    qint32 Top;
    qint32 Width;
    qint32 Height;
};

// The photo sheet panel: eleven slots (nine small, two large) that collect the shots, the print
// button and the way back to shooting.
class TFrm_Images : public fw::Form
{
    Q_OBJECT
public:
    TFrm_Images();
    ~TFrm_Images() override;

    // The rows the panel builds its fixed controls from, in stacking order.
    static std::span<const fw::Control<TFrm_Images>> controlTable();

    void FormCreate() override;

    bool ImagesDragOver(QObject* source) const;
    void ImagesDragDrop(QObject* sender, QObject* source);
    void RzShapeButton1Click();
    void btn_setpicClick();

    // Puts a shot into the current slot and moves the cursor and its marker on to the next slot.
    // Returns false when the slot filled was the last one: the cursor then stays there, the marker
    // stays where it was, and the panel is shown.
    bool FillCurrentSlot(const fw::Picture& picture);
    // Puts a shot of an earlier run back into its slot.
    void RestoreSlot(int slot, const fw::Picture& picture);
    // Makes `cursor` the slot the next shot fills; the marker follows without being shown, hidden
    // or resized.
    void MoveCursor(int cursor);

    static constexpr int kSlotCount = 11;
    qint32 CurrentSlot = 0;
    // Slot records, created by FormCreate and kept until the panel goes.
    std::array<std::unique_ptr<Tstation>, kSlotCount> Stations;
    std::array<fw::ImageControl*, kSlotCount> SlotImages{};

    fw::ImageControl* Image_back;
    fw::ShapeButton* btn_setpic;
    fw::ShapeButton* RzShapeButton1;
    QLabel* Label5;
    QLabel* Label6;
    QFrame* Panel1;
    QFrame* Panel2;
    fw::ImageControl* Image1;
    QLabel* Label1;
    QLabel* Label4;
    QLabel* Label2;
    fw::LinkLabel* RzURLLabel2;
    QLabel* Label3;
    fw::LinkLabel* RzURLLabel1;

    report::Report frxReport1;
};

extern TFrm_Images* Frm_Images;
