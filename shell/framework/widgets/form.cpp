#include "shell/framework/widgets/form.h"

#include "shell/framework/platform/x11.h"
#include "shell/framework/widgets/accessibility.h"
#include "shell/framework/widgets/application.h"
#include "shell/framework/widgets/keyboardreturn.h"
#include "shell/framework/widgets/modalwatcher.h"
#include "shell/framework/widgets/windowset.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMoveEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace fw {

namespace {

// Stay-on-top forms in the order they were last shown: the one shown last is in front.
std::vector<Form*>& onTopForms()
{
    static std::vector<Form*> forms;
    return forms;
}

bool g_dropped = false;

bool modalWindowOpen()
{
    return QGuiApplication::modalWindow() != nullptr;
}

void bringToFront(Form* form)
{
    auto& forms = onTopForms();
    auto it = std::find(forms.begin(), forms.end(), form);
    if (it != forms.end())
        forms.erase(it);
    forms.push_back(form);
}

} // namespace

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    installAccessibility();
    KeyboardReturn::instance();
    ModalWatcher::install();
    QFont font;
    font.setFamilies(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(11);
    setFont(font);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    // Every window carries the program's title: the taskbar shows it for the main form, and
    // switchers and window lists show it for the others.
    setWindowTitle(Application::title());
}

Form::~Form()
{
    auto& forms = onTopForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    WindowSet::remove(this);
}

void Form::setBounds(int x, int y, int width, int height)
{
    setFixedSize(width, height);
    move(x, y);
}

void Form::setFixedBounds(int x, int y, int width, int height)
{
    setFixedSize(width, height);
    WindowSet::place(this, QRect(x, y, width, height));
}

void Form::setMainForm(bool on)
{
    m_mainForm = on;
    // The main form is the one kept visible where the set is larger than the screen.
    WindowSet::arrange();
}

QImage Form::clientPixels(const QRect& rect)
{
    // Rendered at one pixel per window pixel: on a scaled screen the window shows more device
    // pixels, but what it draws is the same picture.
    QImage image(rect.size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    image.fill(palette().color(backgroundRole()));
    render(&image, QPoint(), QRegion(rect),
           QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    return image;
}

void Form::setStayOnTop(bool on)
{
    m_stayOnTop = on;
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (!on) {
        auto& forms = onTopForms();
        forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    }
}

void Form::setTakesKeyboard(bool on)
{
    m_takesKeyboard = on;
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, !on);
    setAttribute(Qt::WA_ShowWithoutActivating, !on);
}

void Form::setColorKey(bool on)
{
    m_colorKey = on;
    if (on)
        updateColorKey();
    else
        clearMask();
}

void Form::contentChanged()
{
    if (m_colorKey)
        updateColorKey();
}

// Where the form's content is not white, at `scale` device pixels per logical pixel. The form's
// own rendering is clipped to its current mask, so the content is composed from the background and
// the children instead, each rendered in full.
QRegion Form::keyedRegion(qreal scale)
{
    QImage content(qRound(width() * scale), qRound(height() * scale), QImage::Format_RGB32);
    content.setDevicePixelRatio(scale);
    content.fill(palette().color(backgroundRole()));
    {
        QPainter painter(&content);
        for (QObject* object : children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && child->isVisibleTo(this))
                child->render(&painter, child->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
    content.setDevicePixelRatio(1);
    return QRegion(QBitmap::fromImage(content.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskInColor)));
}

void Form::updateColorKey()
{
    if (m_renderingKey || width() <= 0 || height() <= 0)
        return;
    m_renderingKey = true;
    setMask(keyedRegion(1));
    // On a screen scaled by a fraction the toolkit scales that mask rectangle by rectangle and rounds
    // its edges otherwise than the pictures are drawn (drawPixels): the window's shape is set again
    // in device pixels, from the content drawn as the screen shows it.
    const qreal scale = devicePixelRatioF();
    xcb_connection_t* c = x11::connection();
    if (scale != qRound(scale) && c && x11::windowOf(this) != XCB_WINDOW_NONE) {
        x11::setShape(c, x11::windowOf(this), keyedRegion(scale));
        x11::flush();
    }
    m_renderingKey = false;
}

void Form::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (visible && isWindow()) {
        announceToWindowManager(true);
        // A window manager puts a window that is mapped without the keyboard beneath the active
        // window; asked once it has it, it brings it to the front of its level as a showing does.
        if (!m_takesKeyboard) {
            raise();
            flushWindowSystem();
        }
    }
}

// A window manager raises the window it activates. The activation of a window shown earlier can
// come after a window that takes no keyboard was shown over it: that one goes back in front.
void Form::raiseShownAfter(const Form* form)
{
    const auto& forms = onTopForms();
    auto it = std::find(forms.begin(), forms.end(), form);
    if (it == forms.end())
        return;
    for (++it; it != forms.end(); ++it) {
        if ((*it)->isVisible() && !(*it)->takesKeyboard())
            (*it)->raise();
    }
    flushWindowSystem();
}

// Tells the window manager that a form other than the main form belongs to the main form: it is
// transient for it and stays out of the taskbar, the pager and the window switcher, so the program
// is one entry there. It keeps the ordinary window type: window managers leave a skipped ordinary
// window out of the switcher, whereas they list utility and dialog windows of the active program.
// Before the window is mapped the state goes straight into its property (the toolkit adds its own
// states to it as it maps the window); a window the toolkit made anew while mapping it missed that,
// and once mapped the window manager owns the property, so it is asked by message instead.
void Form::announceToWindowManager(bool mapped)
{
    xcb_connection_t* c = x11::connection();
    if (!c || m_mainForm)
        return;
    const xcb_window_t window = x11::windowOf(this);
    if (!window)
        return;
    const xcb_atom_t skip[] = {x11::atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), x11::atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    if (mapped && window != m_announcedWindow) {
        x11::addWindowStates(c, window, skip[0], skip[1]);
    } else if (!mapped) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x11::atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2,
                            skip);
        // A window that takes no input and offers to take the focus itself would be given the focus
        // by some window managers all the same (and the toolkit would not take it): it offers nothing.
        if (!m_takesKeyboard)
            x11::removeProtocol(c, window, x11::atom(c, "WM_TAKE_FOCUS"));
        m_announcedWindow = window;
    }
    // The toolkit clears WM_TRANSIENT_FOR of ordinary windows as it maps them: set it afterwards.
    const Application* app = Application::instance();
    const Form* owner = app ? app->mainForm() : nullptr;
    if (mapped && owner && owner != this && owner->windowHandle()) {
        const xcb_window_t ownerWindow = x11::windowOf(owner);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &ownerWindow);
    }
    xcb_flush(c);
}

void Form::takeKeyboard()
{
    if (!m_takesKeyboard)
        return;
    KeyboardReturn::instance()->giveKeyboard(this);
}

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_replacementsLeft = 3;
    // Shown before the window is mapped.
    if (isWindow())
        announceToWindowManager(false);
    if (m_colorKey)
        updateColorKey();
    if (m_stayOnTop)
        bringToFront(this);
    // Showing a hidden window activates it and brings it to the front of its level; a window that
    // only displays something for a moment is shown without taking the keyboard.
    raise();
    if (!testAttribute(Qt::WA_ShowWithoutActivating))
        activateWindow();
    if (m_stayOnTop && g_dropped && !modalWindowOpen())
        updateStacking();
    flushWindowSystem();
}

void Form::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (m_mainForm) {
        event->accept();
        emit closed();
        // exit(), not quit(): quit() would first ask every window to close, and the other forms
        // refuse by hiding instead.
        QCoreApplication::exit(0);
        return;
    }
    // Any other window only hides.
    event->ignore();
    hide();
}

void Form::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!isWindow())
        return;
    if (!event->spontaneous()) {
        // Code moved the window: that is its place.
        m_placedAt = pos();
        m_placed = true;
        return;
    }
    // The window system reports the window elsewhere. A window manager that reparents a window into
    // its frame can report a position from before the frame was placed, and never correct it; or it
    // may move the window into its own idea of a good place. Either way the forms of the set stand
    // at fixed places relative to each other: put it back, a few times per showing at most, so as
    // not to fight a window manager that insists.
    if (m_placed && pos() != m_placedAt && m_replacementsLeft > 0 && isVisible()) {
        --m_replacementsLeft;
        move(m_placedAt);
    }
}

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_colorKey)
        updateColorKey();
}

bool Form::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
        // A modal window opened or closed.
        updateStacking();
        break;
    case QEvent::WindowActivate:
        raiseShownAfter(this);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Form::applyStayOnTop(bool onTop)
{
    QWindow* window = windowHandle();
    if (!window)
        return;
    window->setFlag(Qt::WindowStaysOnTopHint, onTop);
    // A window manager with layers may keep the window on top by its layer whatever happens to the
    // above state: it is moved between the layers too.
    if (xcb_connection_t* c = x11::connection(); c && window->isVisible() && x11::windowManagerHasLayers(c))
        x11::setOnTopLayer(c, x11::windowOf(this), onTop);
}

// A window manager with layers leaves a window that moves to the ordinary layer where it stood, in
// front of the window the program became inactive for: the dropped forms go directly above the
// main form, in the order they were shown, and that window stays in front of them. Other window
// managers stack a dropped window themselves (and some take the request's direction the other way
// round), so they are not asked.
void Form::restackDropped()
{
    xcb_connection_t* c = x11::connection();
    const Application* app = Application::instance();
    const Form* main = app ? app->mainForm() : nullptr;
    if (!c || !main || !main->isVisible() || !x11::windowManagerHasLayers(c))
        return;
    xcb_window_t below = x11::windowOf(main);
    for (Form* form : onTopForms()) {
        if (!form->isVisible() || form == main)
            continue;
        const xcb_window_t window = x11::windowOf(form);
        x11::restackAbove(c, window, below);
        below = window;
    }
}

void Form::updateStacking()
{
    const bool drop = modalWindowOpen() || QGuiApplication::applicationState() != Qt::ApplicationActive;
    if (drop == g_dropped)
        return;
    g_dropped = drop;
    for (Form* form : onTopForms())
        form->applyStayOnTop(!drop);
    if (drop)
        restackDropped();
    if (!drop) {
        // Back on top, in the order they were last shown.
        for (Form* form : onTopForms()) {
            if (form->isVisible())
                form->raise();
        }
    }
    flushWindowSystem();
}

bool Form::stayOnTopDropped()
{
    return g_dropped;
}

void Form::flushWindowSystem()
{
    x11::flush();
}

} // namespace fw
