#include "shell/framework/form.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include <xcb/xcb.h>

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

// Watches every window of the program: when a modal window (a dialog, a message box, the print
// preview) is shown or hidden, the stay-on-top forms drop or return.
class ModalWatcher : public QObject
{
public:
    static void install()
    {
        static ModalWatcher* watcher = nullptr;
        if (!watcher && qApp) {
            watcher = new ModalWatcher(qApp);
            qApp->installEventFilter(watcher);
        }
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (widget && widget->isWindow() && widget->windowModality() != Qt::NonModal) {
                // The modal window list changes around the show and hide events: look again once
                // they have been handled.
                QMetaObject::invokeMethod(
                    qApp, [] { Form::updateStacking(); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    using QObject::QObject;
};

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    ModalWatcher::install();
    QFont font;
    font.setFamilies(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(11);
    setFont(font);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
}

Form::~Form()
{
    auto& forms = onTopForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

void Form::setBounds(int x, int y, int width, int height)
{
    setFixedSize(width, height);
    move(x, y);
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

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_colorKey)
        updateColorKey();
    if (m_stayOnTop)
        bringToFront(this);
    // Showing a hidden window activates it and brings it to the front of its level.
    raise();
    activateWindow();
    m_activationRequested = true;
    if (m_stayOnTop && g_dropped && !modalWindowOpen())
        updateStacking();
    flushWindowSystem();
}

void Form::hideEvent(QHideEvent* event)
{
    // Activation reaches the window system later than the request: a window asked to become
    // active counts as active until the answer comes. With no active window at all, the program
    // has lost the focus to a window that went away.
    const bool wasActive = isActiveWindow() || m_activationRequested || !QApplication::activeWindow();
    m_activationRequested = false;
    QWidget::hideEvent(event);
    // The window system gives the focus to nobody when the active window goes: hand it back to
    // the main form, so the keyboard keeps working after a window closes.
    if (wasActive && !m_mainForm) {
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            for (QWidget* w : app->topLevelWidgets()) {
                auto* form = qobject_cast<Form*>(w);
                if (form && form->isMainForm() && form->isVisible()) {
                    form->activateWindow();
                    break;
                }
            }
        }
    }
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

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_colorKey)
        updateColorKey();
}

bool Form::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        m_activationRequested = false;
        break;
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
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        xcb_flush(x11->connection());
}

} // namespace fw
