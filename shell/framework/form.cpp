#include "shell/framework/form.h"

#include "shell/framework/application.h"
#include "shell/framework/windowset.h"
#include "shell/framework/x11.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <map>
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

// The windows that take the keyboard when shown: ordinary windows and dialogs, not tool tips,
// pop-up menus and the like, and not windows that ask to be shown without activation.
bool takesKeyboard(const QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    return !widget->testAttribute(Qt::WA_ShowWithoutActivating) &&
           !widget->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

} // namespace

// Watches every window of the program.
// - When a modal window (a dialog, a message box, the print preview) is shown or hidden, the
//   stay-on-top forms drop or return.
// - When a window that has the keyboard goes away, the keyboard goes back to the window that had it
//   when that window was shown (or, if that one is gone too, to the one before it, and finally to
//   the main form), on the control that had the focus there. Without a window manager nobody else
//   does that: the X server hands the focus to the root window, and no key reaches the program
//   until someone gives it back. The toolkit's own activation request carries the time of the
//   last event it saw, and the server ignores a request older than its last focus change (which
//   the fall-back to the root can be), so without a window manager the focus is also asked for
//   with the current time.
class WindowWatcher : public QObject
{
public:
    static WindowWatcher* install()
    {
        static WindowWatcher* watcher = nullptr;
        if (!watcher && qApp) {
            watcher = new WindowWatcher(qApp);
            qApp->installEventFilter(watcher);
        }
        return watcher;
    }

    // The program asks for `window` to become active. A window asked for earlier can still become
    // active after it: the toolkit holds the activation of a window until the window is mapped,
    // and under a window manager that comes late. Then the window asked for last gets it back.
    void requested(QWidget* window)
    {
        m_requests[window] = ++m_requestCount;
        m_latest = window;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget)
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Destroy) {
            m_openers.erase(widget);
            m_requests.erase(widget);
            return false;
        }
        if (!widget->isWindow())
            return false;
        if ((type == QEvent::Show || type == QEvent::Hide) && widget->windowModality() != Qt::NonModal) {
            // The modal window list changes around the show and hide events: look again once
            // they have been handled.
            QMetaObject::invokeMethod(
                qApp, [] { Form::updateStacking(); }, Qt::QueuedConnection);
        }
        if (!takesKeyboard(widget))
            return false;
        switch (type) {
        case QEvent::Show:
            if (!event->spontaneous())
                shown(widget);
            break;
        case QEvent::Hide:
            if (!event->spontaneous())
                hidden(widget);
            break;
        case QEvent::WindowActivate:
            activated(widget);
            break;
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;

    struct Opener
    {
        QPointer<QWidget> window;
        QPointer<QWidget> focus;
    };

    // The window that has the keyboard, or will have it once the window system has answered the
    // last activation asked for.
    QWidget* keyboardWindow() const
    {
        if (m_expected && m_expected->isVisible())
            return m_expected;
        return QApplication::activeWindow();
    }

    void activated(QWidget* window)
    {
        const auto it = m_requests.find(window);
        const quint64 asked = it != m_requests.end() ? it->second : 0;
        if (it != m_requests.end())
            m_requests.erase(it);
        const auto latest = m_latest ? m_requests.find(m_latest.data()) : m_requests.end();
        if (asked != 0 && latest != m_requests.end() && latest->second > asked && m_latest->isVisible()) {
            // A late answer to an older request: the window asked for since keeps the keyboard.
            giveKeyboard(m_latest);
            return;
        }
        // The window asked for last, or one the user or the window manager chose.
        m_requests.clear();
        m_latest = window;
        m_expected = window;
    }

    void shown(QWidget* window)
    {
        QWidget* opener = keyboardWindow();
        if (opener == window || (opener && !opener->isVisible()))
            opener = nullptr;
        if (!opener && window->parentWidget())
            opener = window->parentWidget()->window();
        if (opener && opener != window)
            m_openers[window] = {opener, opener->focusWidget()};
        // The window shown last takes the keyboard: a return asked for earlier is void.
        m_expected = window;
        ++m_generation;
        requested(window);
    }

    void hidden(QWidget* window)
    {
        // Activation reaches the window system later than the request: a window asked to become
        // active counts as active until the answer comes. With no active window at all, the
        // program has lost the focus to a window that went away.
        const bool hadKeyboard =
            keyboardWindow() == window || QApplication::activeWindow() == window || !QApplication::activeWindow();
        if (!hadKeyboard)
            return;
        if (m_expected == window)
            m_expected = nullptr;
        // Once the hiding is complete, and only if no other window was shown meanwhile: a window
        // hidden and shown again at once (the marker moving to another slot) keeps the keyboard.
        // The way back is taken now: a dialog is often gone by then.
        const quint64 generation = ++m_generation;
        std::vector<Opener> way = wayBack(window);
        QMetaObject::invokeMethod(
            this,
            [this, generation, way = std::move(way)] {
                if (generation == m_generation)
                    returnKeyboard(way);
            },
            Qt::QueuedConnection);
    }

    // The windows the keyboard may go back to when `gone` has gone, nearest first: the one that
    // had it when `gone` was shown, the one before that, and so on, and the main form last.
    std::vector<Opener> wayBack(QWidget* gone) const
    {
        std::vector<Opener> way;
        QWidget* from = gone;
        for (int depth = 0; depth < 32; ++depth) {
            auto it = m_openers.find(from);
            if (it == m_openers.end() || !it->second.window || it->second.window == gone)
                break;
            way.push_back(it->second);
            from = it->second.window;
        }
        const Application* app = Application::instance();
        if (Form* main = app ? app->mainForm() : nullptr; main && main != gone)
            way.push_back({main, nullptr});
        return way;
    }

    void returnKeyboard(const std::vector<Opener>& way)
    {
        auto it = std::find_if(way.begin(), way.end(),
                               [](const Opener& step) { return step.window && step.window->isVisible(); });
        if (it == way.end())
            return;
        Opener target = *it;
        // A modal window still open keeps the keyboard: it is the one that gets it back.
        if (QWidget* modal = QApplication::activeModalWidget();
            modal && modal != target.window && modal->isVisible() && !modal->isAncestorOf(target.window))
            target = {modal, nullptr};
        m_expected = target.window;
        QWidget* focus = target.window->focusWidget();
        if (!focus && target.focus && target.focus->window() == target.window)
            focus = target.focus;
        giveKeyboard(target.window);
        if (focus && focus->isVisible())
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }

    // Activates `window` and gives it the X input focus now, whether or not a window manager runs.
    void giveKeyboard(QWidget* window)
    {
        requested(window);
        window->QWidget::activateWindow();
        xcb_connection_t* c = x11::connection();
        QWindow* handle = window->windowHandle();
        if (c && handle && handle->isVisible() && !x11::windowManagerRunning(c))
            x11::setInputFocus(c, x11::windowOf(window));
        x11::flush();
    }

    std::map<QWidget*, Opener> m_openers;
    QPointer<QWidget> m_expected;
    quint64 m_generation = 0;
    std::map<QWidget*, quint64> m_requests;
    QPointer<QWidget> m_latest;
    quint64 m_requestCount = 0;
};

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    WindowWatcher::install();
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

void Form::updateColorKey()
{
    if (m_renderingKey || width() <= 0 || height() <= 0)
        return;
    m_renderingKey = true;
    // The form's own rendering is clipped to its current mask, so compose the content from the
    // background and the children instead, each rendered in full.
    QImage content(size(), QImage::Format_RGB32);
    content.fill(palette().color(backgroundRole()));
    {
        QPainter painter(&content);
        for (QObject* object : children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && child->isVisibleTo(this))
                child->render(&painter, child->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
    m_renderingKey = false;
    const QImage keyed = content.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskInColor);
    setMask(QBitmap::fromImage(keyed));
}

void Form::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (visible && isWindow())
        announceToWindowManager(true);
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

void Form::activateWindow()
{
    if (WindowWatcher* watcher = WindowWatcher::install())
        watcher->requested(this);
    QWidget::activateWindow();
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
    default:
        break;
    }
    return QWidget::event(event);
}

void Form::applyStayOnTop(bool onTop)
{
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

void Form::updateStacking()
{
    const bool drop = modalWindowOpen() || QGuiApplication::applicationState() != Qt::ApplicationActive;
    if (drop == g_dropped)
        return;
    g_dropped = drop;
    for (Form* form : onTopForms())
        form->applyStayOnTop(!drop);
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
