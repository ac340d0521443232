/*
 * Bridges a GStreamer bus to Qt's event loop: when the bus descriptor turns readable, the notifier
 * calls drain(), which pops messages into the handler until the bus is empty or the notifier is
 * disabled.
 */
#include "shell/framework/media/gstbuswatch.h"

namespace fw {

GstBusWatch::GstBusWatch(GstElement* pipeline, Handler handler, QObject* parent)
    : GstBusWatch(GstPtr<GstBus>::adopt(gst_element_get_bus(pipeline)).get(), std::move(handler), parent)
{
}

// Takes its own reference, since the delegating constructor's handle is released once this one
// returns.
GstBusWatch::GstBusWatch(GstBus* bus, Handler handler, QObject* parent)
    : QObject(parent), m_bus(GstPtr<GstBus>::ref(bus)), m_handler(std::move(handler)),
      m_notifier(busDescriptor(m_bus.get()), QSocketNotifier::Read)
{
    connect(&m_notifier, &QSocketNotifier::activated, this, &GstBusWatch::drain);
}

GstBusWatch::~GstBusWatch() = default;

qintptr GstBusWatch::busDescriptor(GstBus* bus)
{
    // Readable while a message waits. Only ever polled: the bus reads it itself on every pop.
    GPollFD descriptor{};
    gst_bus_get_pollfd(bus, &descriptor);
    return descriptor.fd;
}

void GstBusWatch::start()
{
    m_notifier.setEnabled(true);
}

void GstBusWatch::stop()
{
    m_notifier.setEnabled(false);
}

void GstBusWatch::drain()
{
    // Tested before each pop, so a stop() from the handler leaves the remaining messages queued;
    // the descriptor stays readable for them, and start() picks them up.
    while (m_notifier.isEnabled()) {
        const auto message = GstPtr<GstMessage>::adopt(gst_bus_pop(m_bus.get()));
        if (!message)
            break;
        m_handler(message.get());
    }
}

} // namespace fw
