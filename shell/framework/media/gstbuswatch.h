#pragma once

#include "shell/framework/media/gst.h"

#include <QObject>
#include <QSocketNotifier>

#include <functional>

namespace fw {

// Hands every message of a pipeline's bus to a handler on the thread that made the watch (the Qt
// thread). The bus's own notification descriptor wakes the event loop when a message is waiting, so
// the watch costs nothing while the bus is quiet, and GStreamer's threads never see the handler: the
// handler may do anything a Qt handler does, except destroy the watch.
class GstBusWatch : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(GstMessage*)>;

    GstBusWatch(GstElement* pipeline, Handler handler, QObject* parent = nullptr);
    // Watches a bus that belongs to no pipeline (a device monitor's).
    GstBusWatch(GstBus* bus, Handler handler, QObject* parent = nullptr);
    ~GstBusWatch() override;

    // Watches again after stop(); a new watch watches from the start.
    void start();
    // Stops handing messages on; messages still on the bus stay there. Allowed from inside the handler.
    void stop();
    bool isActive() const { return m_notifier.isEnabled(); }

private:
    static qintptr busDescriptor(GstBus* bus);
    void drain();

    GstPtr<GstBus> m_bus;
    Handler m_handler;
    QSocketNotifier m_notifier;
};

} // namespace fw
