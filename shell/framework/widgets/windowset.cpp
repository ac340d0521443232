#include "shell/framework/widgets/windowset.h"

#include "shell/framework/platform/x11.h"
#include "shell/framework/widgets/application.h"
#include "shell/framework/widgets/form.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace fw {

namespace {

// The forms placed at fixed positions of the window set, with the positions of their window table.
struct FixedPlacement
{
    Form* form;
    QRect design;
};

std::vector<FixedPlacement>& fixedForms()
{
    static std::vector<FixedPlacement> forms;
    return forms;
}

QPoint g_screenOffset;

bool isFixed(const Form* form)
{
    return std::any_of(fixedForms().begin(), fixedForms().end(),
                       [form](const FixedPlacement& p) { return p.form == form; });
}

// The offset along one axis that brings the span [setStart, setEnd) into [areaStart, areaEnd): none
// when it already lies inside, else the smallest move. A span larger than the area is centred on it,
// then moved as little as needed to keep [keepStart, keepEnd) inside; when even that does not fit,
// its start goes to the area's start.
int axisOffset(int setStart, int setEnd, int keepStart, int keepEnd, int areaStart, int areaEnd)
{
    if (setStart >= areaStart && setEnd <= areaEnd)
        return 0;
    const int area = areaEnd - areaStart;
    if (setEnd - setStart <= area)
        return setStart < areaStart ? areaStart - setStart : areaEnd - setEnd;
    if (keepEnd - keepStart > area)
        return areaStart - keepStart;
    const int centred = areaStart + (area - (setEnd - setStart)) / 2 - setStart;
    return std::clamp(centred, areaStart - keepStart, areaEnd - keepEnd);
}

QRect availableArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QPoint windowSetOffset()
{
    const QRect area = availableArea();
    if (area.isEmpty() || fixedForms().empty())
        return {};
    QRect set;
    QRect keep;
    for (const FixedPlacement& placement : fixedForms()) {
        set = set.united(placement.design);
        if (placement.form->isMainForm())
            keep = placement.design;
    }
    if (keep.isNull())
        keep = set;
    // QRect::right() is the last pixel inside: spans are [left, right + 1).
    return {axisOffset(set.left(), set.right() + 1, keep.left(), keep.right() + 1, area.left(), area.right() + 1),
            axisOffset(set.top(), set.bottom() + 1, keep.top(), keep.bottom() + 1, area.top(), area.bottom() + 1)};
}

const FixedPlacement* mainPlacement()
{
    const auto& fixed = fixedForms();
    const auto it =
        std::find_if(fixed.begin(), fixed.end(), [](const FixedPlacement& p) { return p.form->isMainForm(); });
    return it != fixed.end() ? &*it : nullptr;
}

// On a screen scaled by a fraction the toolkit rounds each window's position to device pixels on
// its own, and a form that lies over an area of the main form can land a pixel beside it. Such a
// form is put at the main form's device position plus its own offset from it in device pixels,
// rounded as the main form's controls are drawn (see drawPixels), straight through the X server:
// the toolkit's positions are whole logical pixels.
void alignToMainForm(Form* form)
{
    const FixedPlacement* main = mainPlacement();
    xcb_connection_t* c = x11::connection();
    const xcb_window_t window = x11::windowOf(form);
    if (!main || main->form == form || !c || window == XCB_WINDOW_NONE || !form->screen())
        return;
    const qreal scale = form->devicePixelRatioF();
    if (scale == qRound(scale))
        return;
    const auto it = std::find_if(fixedForms().begin(), fixedForms().end(),
                                 [form](const FixedPlacement& p) { return p.form == form; });
    if (it == fixedForms().end() || !main->design.contains(it->design))
        return;
    // Device and logical positions share the screen's origin.
    const QPoint origin = form->screen()->geometry().topLeft();
    const auto toDevice = [scale](QPoint logical) { return (QPointF(logical) * scale).toPoint(); };
    const QPoint mainDevice = origin + toDevice(main->design.topLeft() + g_screenOffset - origin);
    const QPoint device = mainDevice + toDevice(it->design.topLeft() - main->design.topLeft());
    if (device == origin + toDevice(it->design.topLeft() + g_screenOffset - origin))
        return;
    const uint32_t values[] = {uint32_t(device.x()), uint32_t(device.y())};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    x11::flush();
}

// Aligns a fixed form again each time it is shown: the toolkit gives a shown window its own
// rounded position (a new native window, when flags changed while it was hidden).
class AlignOnShow : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* form = static_cast<Form*>(watched);
            QMetaObject::invokeMethod(
                form, [form] { alignToMainForm(form); }, Qt::QueuedConnection);
        }
        return false;
    }
};

// Puts every fixed form at its position of the window table plus the current offset. When the
// screen changes under a running program, the persistent forms placed by code relative to another
// window (the marker) move by the same amount, so the set keeps its shape.
void placeWindowSet(bool screenChanged)
{
    const QPoint offset = windowSetOffset();
    const QPoint delta = offset - g_screenOffset;
    g_screenOffset = offset;
    for (const FixedPlacement& placement : fixedForms())
        placement.form->move(placement.design.topLeft() + offset);
    for (const FixedPlacement& placement : fixedForms())
        alignToMainForm(placement.form);
    if (!screenChanged || delta.isNull())
        return;
    if (Application* app = Application::instance()) {
        for (Form* form : app->forms()) {
            if (!isFixed(form))
                form->move(form->pos() + delta);
        }
    }
}

// Follows the primary screen: a new screen, or a change of its available area (a panel appearing),
// places the window set again.
void watchScreens()
{
    static bool watching = false;
    if (watching || !qGuiApp)
        return;
    watching = true;
    static QMetaObject::Connection areaChanged;
    const auto follow = [](QScreen* screen) {
        QObject::disconnect(areaChanged);
        if (screen)
            areaChanged =
                QObject::connect(screen, &QScreen::availableGeometryChanged, qGuiApp, [] { placeWindowSet(true); });
    };
    follow(QGuiApplication::primaryScreen());
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, qGuiApp, [follow](QScreen* screen) {
        follow(screen);
        placeWindowSet(true);
    });
}

} // namespace

void WindowSet::place(Form* form, const QRect& design)
{
    watchScreens();
    auto& fixed = fixedForms();
    auto it = std::find_if(fixed.begin(), fixed.end(), [form](const FixedPlacement& p) { return p.form == form; });
    if (it != fixed.end())
        it->design = design;
    else
        fixed.push_back({form, design});
    static AlignOnShow aligner;
    form->installEventFilter(&aligner);
    placeWindowSet(false);
}

void WindowSet::arrange()
{
    placeWindowSet(false);
}

void WindowSet::remove(Form* form)
{
    auto& fixed = fixedForms();
    fixed.erase(std::remove_if(fixed.begin(), fixed.end(), [form](const FixedPlacement& p) { return p.form == form; }),
                fixed.end());
}

} // namespace fw
