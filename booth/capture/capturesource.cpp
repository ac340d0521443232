#include "booth/capture/capturesource.h"

#include "booth/capture/capture.h"

namespace capture {

namespace {

enum class SourceKind
{
    DeviceMonitor,
    Description,
    NoDevice
};

SourceKind s_kind = SourceKind::DeviceMonitor;
QString s_description;

fw::GstPtr<GstElement> sourceFromDescription()
{
    // A description may end in caps ("videotestsrc ! video/x-raw,width=640"), which the parser takes
    // only between two elements: a capsfilter without caps of its own closes it and passes all through.
    const QByteArray description = s_description.toUtf8() + " ! capsfilter";
    GError* error = nullptr;
    auto bin = fw::GstPtr<GstElement>::adopt(gst_parse_bin_from_description(description.constData(), TRUE, &error));
    // A description with an unknown element may still give a bin; it would never deliver a picture.
    if (error) {
        g_error_free(error);
        return {};
    }
    return bin;
}

fw::GstPtr<GstElement> sourceFromDeviceMonitor(int device)
{
    const auto monitor = fw::GstPtr<GstDeviceMonitor>::adopt(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor.get());
    fw::GstPtr<GstElement> element;
    if (GList* entry = device >= 0 ? g_list_nth(devices, static_cast<guint>(device)) : nullptr)
        element = fw::GstPtr<GstElement>::adopt(gst_device_create_element(GST_DEVICE(entry->data), nullptr));
    g_list_free_full(devices, gst_object_unref);
    return element;
}

} // namespace

void setSourceDescription(const QString& description)
{
    s_kind = SourceKind::Description;
    s_description = description;
}

void setNoDevice()
{
    s_kind = SourceKind::NoDevice;
}

void useDeviceMonitor()
{
    s_kind = SourceKind::DeviceMonitor;
}

fw::GstPtr<GstElement> createSource(int device)
{
    fw::ensureGstreamer();
    switch (s_kind) {
    case SourceKind::Description:
        return sourceFromDescription();
    case SourceKind::NoDevice:
        return {};
    case SourceKind::DeviceMonitor:
        break;
    }
    return sourceFromDeviceMonitor(device);
}

} // namespace capture
