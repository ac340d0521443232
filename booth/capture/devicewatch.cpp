/*
 * Seeds a list of present cameras from the device monitor, then lets bus messages update it and
 * raise the signals. The list decides whether an arrival is news, and it is changed before the
 * signal goes out.
 */
#include "booth/capture/devicewatch.h"

namespace capture {

DeviceWatch::DeviceWatch(QObject* parent) : QObject(parent)
{
    fw::ensureGstreamer();
    m_monitor = fw::GstPtr<GstDeviceMonitor>::adopt(gst_device_monitor_new());
    gst_device_monitor_add_filter(m_monitor.get(), "Video/Source", nullptr);
    if (!gst_device_monitor_start(m_monitor.get())) {
        // With both members left null, the destructor skips the stop and isWatching() returns
        // false.
        m_monitor.reset();
        return;
    }
    // Starting announces the cameras already there; the list taken after the start holds them all,
    // so their announcements are told apart from the cameras plugged in later.
    for (const auto& device : fw::takeObjectList<GstDevice>(gst_device_monitor_get_devices(m_monitor.get())))
        m_present << cameraInfo(device.get());
    const auto bus = fw::GstPtr<GstBus>::adopt(gst_device_monitor_get_bus(m_monitor.get()));
    m_watch = std::make_unique<fw::GstBusWatch>(bus.get(), [this](GstMessage* m) { handleMessage(m); });
    m_watch->start();
}

DeviceWatch::~DeviceWatch()
{
    // The callback captures this, so the watch goes before the monitor and the list it uses.
    m_watch.reset();
    if (m_monitor)
        gst_device_monitor_stop(m_monitor.get());
}

void DeviceWatch::handleMessage(GstMessage* message)
{
    GstDevice* parsed = nullptr;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_DEVICE_ADDED: {
        gst_message_parse_device_added(message, &parsed);
        const auto device = fw::GstPtr<GstDevice>::adopt(parsed);
        const CameraInfo camera = cameraInfo(device.get());
        // With two cameras listed at the start, their two announcements end here; a third camera
        // makes the list three and emits once.
        if (m_present.contains(camera))
            return;
        m_present << camera;
        emit added(camera);
        return;
    }
    case GST_MESSAGE_DEVICE_REMOVED: {
        gst_message_parse_device_removed(message, &parsed);
        const auto device = fw::GstPtr<GstDevice>::adopt(parsed);
        const CameraInfo camera = cameraInfo(device.get());
        // Unless the entry goes, the same camera plugged in again would count as known and stay
        // unannounced.
        m_present.removeOne(camera);
        emit removed(camera);
        return;
    }
    default:
        return;
    }
}

} // namespace capture
