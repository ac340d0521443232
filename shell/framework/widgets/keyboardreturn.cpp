#include "shell/framework/widgets/keyboardreturn.h"

#include "shell/framework/platform/x11.h"
#include "shell/framework/widgets/application.h"
#include "shell/framework/widgets/form.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace fw {

namespace {

// Ordinary windows and dialogs; not tool tips, pop-up menus and the like.
bool isKeyboardWindow(const QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// The windows that take the keyboard when shown: not those that ask to be shown without activation.
bool takesKeyboardWhenShown(const QWidget* widget)
{
    return isKeyboardWindow(widget) && !widget->testAttribute(Qt::WA_ShowWithoutActivating) &&
           !widget->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

} // namespace

KeyboardReturn* KeyboardReturn::instance()
{
    static KeyboardReturn* watcher = nullptr;
    if (!watcher && qApp) {
        watcher = new KeyboardReturn(qApp);
        qApp->installEventFilter(watcher);
    }
    return watcher;
}

bool KeyboardReturn::eventFilter(QObject* object, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !isKeyboardWindow(widget))
        return false;
    switch (event->type()) {
    case QEvent::Show:
        if (!event->spontaneous() && takesKeyboardWhenShown(widget)) {
            took(widget);
            ++m_generation;
        }
        break;
    case QEvent::Hide:
        if (!event->spontaneous())
            hidden(widget);
        break;
    case QEvent::WindowActivate:
        // An answer that comes after the window has gone again (shown and hidden before the window
        // system acted on it) would leave the keyboard with a window nobody sees.
        if (widget->isVisible())
            took(widget);
        else
            returnKeyboard(wayBack(widget));
        break;
    default:
        break;
    }
    return false;
}

QWidget* KeyboardReturn::keyboardWindow() const
{
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        if (it->window && it->window->isVisible())
            return it->window;
    }
    return QApplication::activeWindow();
}

KeyboardReturn::Step KeyboardReturn::wayBack(const QWidget* gone) const
{
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        if (it->window && it->window != gone && it->window->isVisible())
            return *it;
    }
    const Application* app = Application::instance();
    if (Form* main = app ? app->mainForm() : nullptr; main && main != gone)
        return {main, nullptr};
    return {};
}

void KeyboardReturn::took(QWidget* window)
{
    if (QWidget* from = keyboardWindow(); from && from != window) {
        auto it = std::find_if(m_order.begin(), m_order.end(), [from](const Step& s) { return s.window == from; });
        if (it != m_order.end())
            it->focus = from->focusWidget();
    }
    std::erase_if(m_order, [window](const Step& s) { return !s.window || s.window == window; });
    m_order.push_back({window, nullptr});
}

void KeyboardReturn::hidden(QWidget* window)
{
    std::erase_if(m_order, [](const Step& s) { return !s.window; });
    const auto known =
        std::find_if(m_order.begin(), m_order.end(), [window](const Step& s) { return s.window == window; });
    if (known == m_order.end())
        return;
    // Activation reaches the window system later than the request: the window that took the
    // keyboard last counts as having it until the answer comes. With no active window at all, the
    // program has lost the focus to a window that went away.
    const bool hadKeyboard =
        known + 1 == m_order.end() || QApplication::activeWindow() == window || !QApplication::activeWindow();
    // Once the hiding is complete, and only if no other window was shown meanwhile: a window
    // hidden and shown again at once (the marker moving to another slot) keeps the keyboard.
    // The way back is taken now: a dialog is often gone by then.
    const quint64 generation = ++m_generation;
    if (!hadKeyboard)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, generation, step = wayBack(window)] {
            if (generation == m_generation)
                returnKeyboard(step);
        },
        Qt::QueuedConnection);
}

void KeyboardReturn::returnKeyboard(const Step& step)
{
    if (!step.window || !step.window->isVisible())
        return;
    Step target = step;
    // A modal window still open keeps the keyboard: it is the one that gets it back.
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && modal != target.window && modal->isVisible() && !modal->isAncestorOf(target.window))
        target = {modal, nullptr};
    QWidget* focus = target.window->focusWidget();
    if (!focus && target.focus && target.focus->window() == target.window)
        focus = target.focus;
    giveKeyboard(target.window);
    if (focus && focus->isVisible())
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

void KeyboardReturn::giveKeyboard(QWidget* window)
{
    took(window);
    window->activateWindow();
    xcb_connection_t* c = x11::connection();
    QWindow* handle = window->windowHandle();
    if (c && handle && handle->isVisible() && !x11::windowManagerRunning(c))
        x11::setInputFocus(c, x11::windowOf(window));
    x11::flush();
}

} // namespace fw
