#include "shell/framework/gstbuswatch.h"

namespace fw {

namespace {
// Often enough that an error or the end of a stream is handled before a person notices, seldom
// enough to cost nothing while a pipeline runs.
constexpr int kPollIntervalMs = 20;
} // namespace

GstBusWatch::GstBusWatch(GstElement* pipeline, Handler handler, QObject* parent)
    : QObject(parent), m_bus(GstPtr<GstBus>::adopt(gst_element_get_bus(pipeline))), m_handler(std::move(handler))
{
    m_timer.setInterval(qEnvironmentVariableIntValue("POLL") ? qEnvironmentVariableIntValue("POLL") : kPollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &GstBusWatch::poll);
    m_timer.start();
}

GstBusWatch::~GstBusWatch() = default;

void GstBusWatch::start()
{
    m_timer.start();
}

void GstBusWatch::stop()
{
    m_timer.stop();
}

void GstBusWatch::poll()
{
    while (m_timer.isActive()) {
        const auto message = GstPtr<GstMessage>::adopt(gst_bus_pop(m_bus.get()));
        if (!message)
            break;
        m_handler(message.get());
    }
}

} // namespace fw
