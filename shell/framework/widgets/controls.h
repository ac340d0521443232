#pragma once

#include "shell/framework/media/mediaplayer.h"
#include "shell/framework/widgets/errorreport.h"
#include "shell/framework/widgets/glyphbutton.h"
#include "shell/framework/widgets/imagecontrol.h"
#include "shell/framework/widgets/linklabel.h"
#include "shell/framework/widgets/picture.h"
#include "shell/framework/widgets/savepicturedialog.h"
#include "shell/framework/widgets/shapebutton.h"
#include "shell/framework/widgets/timer.h"

#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace fw {

// A window declares its controls as data: a table of rows that makeControls builds, in the table's
// order, which is also the stacking order (a later control lies above an earlier one). Each kind of
// control has a row type of its own holding only what that kind uses, so a table names every field
// it sets and a field the kind lacks does not compile. `member` is the window's field the row
// fills; `name` the control's object name. Geometries are in client coordinates. The fields without
// a default (member, name and the place) are required: a row that leaves one out draws the
// missing-initialiser warning, an error in this build.
namespace row {

// An ImageControl: its picture at natural size or stretched; a click runs the handler.
template <class Window> struct Image
{
    ImageControl* Window::*member;
    const char* name;
    QRect geometry;
    const char* picture = ""; // built-in artwork; none: an empty picture
    const char* hint = "";
    bool showHint = true; // false: the hint is kept as the control's mark but never shown
    const char* accessibleName = "";
    bool stretch = false;
    bool transparent = false; // the picture's transparent colour is left undrawn
    std::optional<Qt::CursorShape> cursor = std::nullopt;
    void (Window::*handler)() = nullptr;
};

// A ShapeButton: 4 pixels wider and taller than its picture, unless a size is given.
template <class Window> struct PictureButton
{
    ShapeButton* Window::*member;
    const char* name;
    QPoint position;
    QSize size = {};
    const char* picture = "";
    const char* hint = "";
    bool showHint = true;
    const char* accessibleName = ""; // a name of its own where the hint does not name it
    void (Window::*handler)() = nullptr;
};

// A GlyphButton: the picture holds the normal and the disabled glyph side by side. The hint is its
// tool tip and its accessible name. Buttons with a tab position take the focus in that order.
template <class Window> struct GlyphButton
{
    fw::GlyphButton* Window::*member;
    const char* name;
    QRect geometry;
    const char* picture = "";
    const char* hint = "";
    int tab = 0; // 1, 2, ...: place in the focus chain; 0: none of its own
    bool hidden = false;
    void (Window::*handler)() = nullptr;
};

// A transparent label of fixed size showing its caption.
template <class Window> struct Label
{
    QLabel* Window::*member;
    const char* name;
    QRect geometry;
    const char* caption = "";
};

// A label that opens its caption.
template <class Window> struct LinkLabel
{
    fw::LinkLabel* Window::*member;
    const char* name;
    QRect geometry;
    const char* caption = "";
};

// A one-pixel rule with a lowered bevel.
template <class Window> struct Rule
{
    QFrame* Window::*member;
    const char* name;
    QRect geometry;
};

// A Timer, disabled; a tick runs the handler.
template <class Window> struct Timer
{
    fw::Timer* Window::*member;
    const char* name;
    void (Window::*handler)() = nullptr;
};

template <class Window> struct MediaPlayer
{
    fw::MediaPlayer* Window::*member;
    const char* name;
};

template <class Window> struct SaveDialog
{
    SavePictureDialog* Window::*member;
    const char* name;
};

} // namespace row

// One row of a window's control table.
template <class Window>
using ControlRow = std::variant<row::Image<Window>, row::PictureButton<Window>, row::GlyphButton<Window>,
                                row::Label<Window>, row::LinkLabel<Window>, row::Rule<Window>, row::Timer<Window>,
                                row::MediaPlayer<Window>, row::SaveDialog<Window>>;

// A struct of its own, so that a window's header can declare its table without this header.
template <class Window> struct Control : ControlRow<Window>
{
    using ControlRow<Window>::variant;
};

// How an image control draws its picture.
struct ImageLook
{
    bool stretch = false;
    bool transparent = false;
};

// An image control: the one way every window builds one.
ImageControl* makeImage(QWidget* parent, const QString& name, QRect geometry, const QString& picture = {},
                        ImageLook look = {});

// A picture button at `position`; an invalid size: the picture's size plus 4.
ShapeButton* makePictureButton(QWidget* parent, const QString& name, QPoint position, QSize size,
                               const QString& picture);

GlyphButton* makeGlyphButton(QWidget* parent, const QString& name, QRect geometry, const QString& picture);

// A label of fixed size; transparent labels draw only their text.
QLabel* makeLabel(QWidget* parent, const QString& name, QRect geometry, const QString& caption);

fw::LinkLabel* makeLinkLabel(QWidget* parent, const QString& name, QRect geometry, const QString& caption);

// A one-pixel rule with a lowered bevel; to assistive technology a separator.
class Rule : public QFrame
{
    Q_OBJECT
public:
    explicit Rule(QWidget* parent = nullptr);
};

QFrame* makeRule(QWidget* parent, const QString& name, QRect geometry);

// Connects `signal` of `sender` to the window's handler. This is the one place a handler's exception
// is caught and shown: inside the slot, before it could unwind through the signal's emission and the
// Qt code that emitted it, which is built without exception support (later receivers of the signal
// would be skipped and the emitter's own state left half updated).
template <class Window, class Sender, class Signal>
void connectHandler(Window* window, Sender* sender, Signal signal, void (Window::*handler)())
{
    if (!handler)
        return;
    QObject::connect(sender, signal, window, [window, handler] { ErrorReport::run([&] { (window->*handler)(); }); });
}

namespace detail {

inline QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

template <class Window> QWidget* build(Window* window, const row::Image<Window>& r)
{
    ImageControl* image = makeImage(window, text(r.name), r.geometry, text(r.picture),
                                    {.stretch = r.stretch, .transparent = r.transparent});
    image->setHint(text(r.hint));
    if (!r.showHint)
        image->setShowHint(false);
    if (*r.accessibleName)
        image->setAccessibleName(text(r.accessibleName));
    if (r.cursor)
        image->setCursor(*r.cursor);
    connectHandler(window, image, &ImageControl::clicked, r.handler);
    return window->*r.member = image;
}

template <class Window> QWidget* build(Window* window, const row::PictureButton<Window>& r)
{
    ShapeButton* button = makePictureButton(window, text(r.name), r.position, r.size, text(r.picture));
    button->setHint(text(r.hint));
    if (!r.showHint)
        button->setShowHint(false);
    if (*r.accessibleName)
        button->setAccessibleName(text(r.accessibleName));
    connectHandler(window, button, &ShapeButton::clicked, r.handler);
    return window->*r.member = button;
}

template <class Window> QWidget* build(Window* window, const row::GlyphButton<Window>& r)
{
    fw::GlyphButton* button = makeGlyphButton(window, text(r.name), r.geometry, text(r.picture));
    button->setHint(text(r.hint));
    if (r.hidden)
        button->setVisible(false);
    connectHandler(window, button, &fw::GlyphButton::clicked, r.handler);
    return window->*r.member = button;
}

template <class Window> QWidget* build(Window* window, const row::Label<Window>& r)
{
    return window->*r.member = makeLabel(window, text(r.name), r.geometry, text(r.caption));
}

template <class Window> QWidget* build(Window* window, const row::LinkLabel<Window>& r)
{
    return window->*r.member = makeLinkLabel(window, text(r.name), r.geometry, text(r.caption));
}

template <class Window> QWidget* build(Window* window, const row::Rule<Window>& r)
{
    return window->*r.member = makeRule(window, text(r.name), r.geometry);
}

template <class Window> QWidget* build(Window* window, const row::Timer<Window>& r)
{
    auto* timer = new fw::Timer(window);
    timer->setObjectName(text(r.name));
    connectHandler(window, timer, &fw::Timer::timeout, r.handler);
    window->*r.member = timer;
    return nullptr;
}

template <class Window> QWidget* build(Window* window, const row::MediaPlayer<Window>& r)
{
    window->*r.member = new fw::MediaPlayer(window);
    (window->*r.member)->setObjectName(text(r.name));
    return nullptr;
}

template <class Window> QWidget* build(Window* window, const row::SaveDialog<Window>& r)
{
    window->*r.member = new SavePictureDialog(window);
    (window->*r.member)->setObjectName(text(r.name));
    return nullptr;
}

template <class Window> int tabOf(const row::GlyphButton<Window>& r)
{
    return r.tab;
}

template <class Row> int tabOf(const Row&)
{
    return 0;
}

} // namespace detail

// Builds every row of `table` on `window`, fills the row's field and connects its handler; then
// chains the controls that have a tab position into the focus order.
template <class Window> void makeControls(Window* window, std::type_identity_t<std::span<const Control<Window>>> table)
{
    std::vector<std::pair<int, QWidget*>> tabbed;
    for (const Control<Window>& control : table) {
        std::visit(
            [&](const auto& r) {
                QWidget* widget = detail::build(window, r);
                if (const int tab = detail::tabOf(r))
                    tabbed.emplace_back(tab, widget);
            },
            control);
    }
    std::sort(tabbed.begin(), tabbed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabbed.size(); ++i)
        QWidget::setTabOrder(tabbed[i - 1].second, tabbed[i].second);
}

// The desktop's dialog background colour ("button face"), and a widget filled with a colour.
QColor buttonFaceColor();
void setBackground(QWidget* widget, QColor color);

// The built-in artwork, loaded from the program's resources.
Picture artPicture(const QString& name);

} // namespace fw
