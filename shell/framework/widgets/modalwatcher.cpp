#include "shell/framework/widgets/modalwatcher.h"

#include "shell/framework/widgets/form.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace fw {

void ModalWatcher::install()
{
    static ModalWatcher* watcher = nullptr;
    if (!watcher && qApp) {
        watcher = new ModalWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
}

bool ModalWatcher::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return false;
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() && widget->windowModality() != Qt::NonModal) {
        // The modal window list changes around the show and hide events: look again once they have
        // been handled.
        QMetaObject::invokeMethod(
            qApp, [] { Form::updateStacking(); }, Qt::QueuedConnection);
    }
    return false;
}

} // namespace fw
