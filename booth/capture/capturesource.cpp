#include "booth/capture/capturesource.h"

#include "booth/capture/capture.h"

#include <QFileInfo>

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
QString s_preferred;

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

// The path of the device node behind a device: V4L2 devices give it as "device.path", PipeWire's
// V4L2 nodes as "api.v4l2.path". Empty for a device without one (a libcamera or test source).
QString devicePath(GstDevice* device)
{
    GstStructure* properties = gst_device_get_properties(device);
    if (!properties)
        return {};
    QString path;
    for (const char* key : {"device.path", "api.v4l2.path"}) {
        if (const gchar* value = gst_structure_get_string(properties, key)) {
            path = QString::fromUtf8(value);
            break;
        }
    }
    gst_structure_free(properties);
    return path;
}

CameraInfo cameraInfo(GstDevice* device)
{
    gchar* name = gst_device_get_display_name(device);
    CameraInfo info{QString::fromUtf8(name), devicePath(device)};
    g_free(name);
    return info;
}

// The Video/Source devices, in the monitor's order; the caller frees the list with
// g_list_free_full(…, gst_object_unref).
GList* videoSources()
{
    fw::ensureGstreamer();
    const auto monitor = fw::GstPtr<GstDeviceMonitor>::adopt(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr);
    return gst_device_monitor_get_devices(monitor.get());
}

QList<CameraInfo> cameraInfos(GList* devices)
{
    QList<CameraInfo> cameras;
    for (GList* entry = devices; entry; entry = entry->next)
        cameras << cameraInfo(GST_DEVICE(entry->data));
    return cameras;
}

fw::GstPtr<GstElement> sourceFromDeviceMonitor(int device)
{
    GList* devices = videoSources();
    if (device == 0 && !s_preferred.isEmpty()) {
        // A preferred camera that is not plugged in leaves number 0 to the first camera.
        if (const int preferred = findCamera(cameraInfos(devices), s_preferred); preferred >= 0)
            device = preferred;
    }
    fw::GstPtr<GstElement> element;
    if (GList* entry = device >= 0 ? g_list_nth(devices, static_cast<guint>(device)) : nullptr)
        element = fw::GstPtr<GstElement>::adopt(gst_device_create_element(GST_DEVICE(entry->data), nullptr));
    g_list_free_full(devices, gst_object_unref);
    return element;
}

} // namespace

QList<CameraInfo> listCameras()
{
    GList* devices = videoSources();
    const QList<CameraInfo> cameras = cameraInfos(devices);
    g_list_free_full(devices, gst_object_unref);
    return cameras;
}

int findCamera(const QList<CameraInfo>& cameras, const QString& wanted)
{
    if (wanted.isEmpty())
        return -1;
    for (qsizetype i = 0; i < cameras.size(); ++i) {
        if (cameras[i].name == wanted)
            return static_cast<int>(i);
    }
    // Device nodes are compared as files: both sides resolved through their links.
    const QString wantedFile = QFileInfo(wanted).canonicalFilePath();
    for (qsizetype i = 0; i < cameras.size(); ++i) {
        const QString& path = cameras[i].path;
        if (path.isEmpty())
            continue;
        if (path == wanted || (!wantedFile.isEmpty() && QFileInfo(path).canonicalFilePath() == wantedFile))
            return static_cast<int>(i);
    }
    return -1;
}

void setPreferredCamera(const QString& nameOrPath)
{
    s_preferred = nameOrPath;
}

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
