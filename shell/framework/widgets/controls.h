#pragma once

#include "shell/framework/media/mediaplayer.h"
#include "shell/framework/widgets/glyphbutton.h"
#include "shell/framework/widgets/imagecontrol.h"
#include "shell/framework/widgets/linklabel.h"
#include "shell/framework/widgets/picture.h"
#include "shell/framework/widgets/savepicturedialog.h"
#include "shell/framework/widgets/shapebutton.h"
#include "shell/framework/widgets/timer.h"

#include <QFrame>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <type_traits>
#include <variant>

namespace fw {

// A window declares its controls as data: one table of rows (kind, member, name, position and size,
// picture, caption, hint, click handler, options) that makeControls builds, in the table's order,
// which is also the stacking order (a later control lies above an earlier one).

// What a row builds. The order is that of ControlMember's alternatives.
enum class ControlKind
{
    Image,         // ImageControl: picture at natural size or stretched; click → handler
    PictureButton, // ShapeButton: 4 pixels larger than its picture unless FixedSize; click → handler
    GlyphButton,   // GlyphButton: the picture holds the normal and the disabled glyph; click → handler
    Label,         // a transparent label of fixed size showing the caption
    LinkLabel,     // a label that opens its caption
    Rule,          // a one-pixel rule with a lowered bevel
    Timer,         // disabled; tick → handler
    MediaPlayer,
    SaveDialog,
};

enum ControlOption : unsigned
{
    NoOptions = 0,
    Stretch = 1u << 0,     // images: the picture is stretched to the control
    Transparent = 1u << 1, // images: the picture's transparent colour is left undrawn
    Hidden = 1u << 2,      // not visible until code shows it
    ArrowCursor = 1u << 3,
    HandCursor = 1u << 4,
    HintHidden = 1u << 5, // the hint is kept but never shown
    FixedSize = 1u << 6,  // picture buttons: the row's size, not the picture's size plus 4
};

// The window's field that a row fills.
template <class Window>
using ControlMember = std::variant<ImageControl * Window::*, ShapeButton * Window::*, GlyphButton * Window::*,
                                   QLabel * Window::*, LinkLabel * Window::*, QFrame * Window::*, Timer * Window::*,
                                   MediaPlayer * Window::*, SavePictureDialog * Window::*>;

template <class Window> struct Control
{
    ControlKind kind;
    ControlMember<Window> member;
    const char* name;
    QRect geometry = {};      // client coordinates; picture buttons without FixedSize use the position only
    const char* picture = ""; // built-in artwork
    const char* caption = ""; // labels and link labels: the text; glyph buttons: the accessible name
    const char* hint = "";    // shown on hover unless HintHidden
    void (Window::*handler)() = nullptr;
    unsigned options = NoOptions;
};

// Builds one control of the row's kind on `parent` (the owner), without its handler.
QObject* makeControl(QWidget* parent, ControlKind kind, const QString& name, QRect geometry, const QString& picture,
                     const QString& caption, const QString& hint, unsigned options);

// An image control: the one way every window builds one.
ImageControl* makeImage(QWidget* parent, const QString& name, QRect geometry, const QString& picture = {},
                        unsigned options = NoOptions);

// Builds every row of `table` on `window`, fills the row's field and connects its handler.
template <class Window, std::size_t N> void makeControls(Window* window, const Control<Window> (&table)[N])
{
    for (const Control<Window>& row : table) {
        Q_ASSERT(row.member.index() == static_cast<std::size_t>(row.kind));
        QObject* control =
            makeControl(window, row.kind, QString::fromLatin1(row.name), row.geometry, QString::fromLatin1(row.picture),
                        QString::fromUtf8(row.caption), QString::fromUtf8(row.hint), row.options);
        std::visit(
            [&](auto member) {
                using Type = std::remove_pointer_t<std::remove_reference_t<decltype(window->*member)>>;
                auto* typed = static_cast<Type*>(control);
                window->*member = typed;
                if (!row.handler)
                    return;
                if constexpr (requires { &Type::clicked; })
                    QObject::connect(typed, &Type::clicked, window, row.handler);
                else if constexpr (requires { &Type::timeout; })
                    QObject::connect(typed, &Type::timeout, window, row.handler);
                else
                    Q_ASSERT(!"this kind of control has no handler");
            },
            row.member);
    }
}

// Colours of the desktop the windows use: dialog background ("button face") and window text.
QColor buttonFaceColor();
void setBackground(QWidget* widget, QColor color);

// A label of fixed size; transparent labels draw only their text.
QLabel* makeLabel(QWidget* parent, const QString& name, QRect geometry, const QString& caption);

// A one-pixel rule with a lowered bevel.
QFrame* makeRule(QWidget* parent, const QString& name, QRect geometry);

// The built-in artwork, loaded from the program's resources.
Picture artPicture(const QString& name);

} // namespace fw
