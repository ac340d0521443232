#pragma once

#include "shell/framework/gst.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace fw {

// Hands every message of a pipeline's bus to a handler on the thread that made the watch (the Qt
// thread), by polling the bus while the watch runs. GStreamer's own threads never see the handler, so
// the handler may do anything a Qt handler does, except destroy the watch.
class GstBusWatch : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(GstMessage*)>;

    GstBusWatch(GstElement* pipeline, Handler handler, QObject* parent = nullptr);
    ~GstBusWatch() override;

    // Polls again after stop(); a new watch polls from the start.
    void start();
    // Stops polling; messages still on the bus stay there. Allowed from inside the handler.
    void stop();
    bool isActive() const { return m_timer.isActive(); }

private:
    void poll();

    GstPtr<GstBus> m_bus;
    Handler m_handler;
    QTimer m_timer;
};

} // namespace fw
