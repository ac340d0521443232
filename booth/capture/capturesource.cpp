#include "booth/capture/capturesource.h"

#include "booth/capture/capture.h"

#include <QFileInfo>

#include <algorithm>

#include <vector>

namespace capture {

namespace {

enum class SourceKind
{
    DeviceMonitor,
    Description,
    Modes,
    NoDevice
};

SourceKind s_kind = SourceKind::DeviceMonitor;
QString s_description;
QStringList s_modes;
QString s_preferred;

fw::GstPtr<GstElement> sourceFromDescription(const QString& text)
{
    // A description may end in caps ("videotestsrc ! video/x-raw,width=640"), which the parser takes
    // only between two elements: a capsfilter without caps of its own closes it and passes all through.
    const QByteArray description = text.toUtf8() + " ! capsfilter";
    GError* reported = nullptr;
    auto bin = fw::GstPtr<GstElement>::adopt(gst_parse_bin_from_description(description.constData(), TRUE, &reported));
    const fw::GErrorHandle error(reported);
    // A description with an unknown element may still give a bin; it would never deliver a picture.
    if (error)
        return {};
    return bin;
}

// The path of the device node behind a device: V4L2 devices give it as "device.path", PipeWire's
// V4L2 nodes as "api.v4l2.path". Empty for a device without one (a libcamera or test source).
QString devicePath(GstDevice* device)
{
    const fw::GstStructureHandle properties(gst_device_get_properties(device));
    if (!properties)
        return {};
    for (const char* key : {"device.path", "api.v4l2.path"}) {
        if (const gchar* value = gst_structure_get_string(properties.get(), key))
            return QString::fromUtf8(value);
    }
    return {};
}

using Devices = std::vector<fw::GstPtr<GstDevice>>;

// The Video/Source devices, in the monitor's order.
Devices videoSources()
{
    fw::ensureGstreamer();
    const auto monitor = fw::GstPtr<GstDeviceMonitor>::adopt(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr);
    return fw::takeObjectList<GstDevice>(gst_device_monitor_get_devices(monitor.get()));
}

QList<CameraInfo> cameraInfos(const Devices& devices)
{
    QList<CameraInfo> cameras;
    for (const auto& device : devices)
        cameras << cameraInfo(device.get());
    return cameras;
}

// The device that camera number `device` stands for, or null.
fw::GstPtr<GstDevice> monitorDevice(int device)
{
    const Devices devices = videoSources();
    if (device == 0 && !s_preferred.isEmpty()) {
        // A preferred camera that is not plugged in leaves number 0 to the first camera.
        if (const int preferred = findCamera(cameraInfos(devices), s_preferred); preferred >= 0)
            device = preferred;
    }
    if (device < 0 || size_t(device) >= devices.size())
        return {};
    return devices[size_t(device)];
}

fw::GstPtr<GstElement> sourceFromDeviceMonitor(int device)
{
    const fw::GstPtr<GstDevice> chosen = monitorDevice(device);
    if (!chosen)
        return {};
    return fw::GstPtr<GstElement>::adopt(gst_device_create_element(chosen.get(), nullptr));
}

} // namespace

CameraInfo cameraInfo(GstDevice* device)
{
    const fw::GCharHandle name(gst_device_get_display_name(device));
    return {QString::fromUtf8(name.get()), devicePath(device)};
}

QList<CameraInfo> listCameras()
{
    return cameraInfos(videoSources());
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

QString preferredCamera()
{
    return s_preferred;
}

CameraInfo chosenCamera(int device)
{
    switch (s_kind) {
    case SourceKind::Description:
        return {s_description, {}};
    case SourceKind::Modes:
        return {s_modes.join(QStringLiteral("; ")), {}};
    case SourceKind::NoDevice:
        return {};
    case SourceKind::DeviceMonitor:
        break;
    }
    const fw::GstPtr<GstDevice> chosen = monitorDevice(device);
    return chosen ? cameraInfo(chosen.get()) : CameraInfo{};
}

void setSourceDescription(const QString& description)
{
    s_kind = SourceKind::Description;
    s_description = description;
}

void setSourceModes(const QStringList& descriptions)
{
    s_kind = SourceKind::Modes;
    s_modes = descriptions;
}

void setNoDevice()
{
    s_kind = SourceKind::NoDevice;
}

void useDeviceMonitor()
{
    s_kind = SourceKind::DeviceMonitor;
}

std::vector<fw::GstPtr<GstElement>> createSources(int device)
{
    fw::ensureGstreamer();
    std::vector<fw::GstPtr<GstElement>> sources;
    switch (s_kind) {
    case SourceKind::Description:
        sources.push_back(sourceFromDescription(s_description));
        break;
    case SourceKind::Modes:
        for (const QString& mode : s_modes)
            sources.push_back(sourceFromDescription(mode));
        break;
    case SourceKind::NoDevice:
        break;
    case SourceKind::DeviceMonitor:
        sources.push_back(sourceFromDeviceMonitor(device));
        break;
    }
    // A camera with a part missing is no camera.
    if (std::any_of(sources.begin(), sources.end(), [](const auto& source) { return !source; }))
        sources.clear();
    return sources;
}

fw::GstPtr<GstElement> createSource(int device)
{
    std::vector<fw::GstPtr<GstElement>> sources = createSources(device);
    return sources.empty() ? fw::GstPtr<GstElement>() : std::move(sources.front());
}

} // namespace capture
