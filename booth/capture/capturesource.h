#pragma once

#include "shell/framework/media/gst.h"

#include <QList>
#include <QString>

#include <vector>

namespace capture {

// A camera as GStreamer's device monitor offers it: its display name and, where the device has
// one, the path of its device node (e.g. /dev/video2).
struct CameraInfo
{
    QString name;
    QString path;
    friend bool operator==(const CameraInfo&, const CameraInfo&) = default;
};

// The name and device path of a device of GStreamer's device monitor.
CameraInfo cameraInfo(GstDevice* device);

// The Video/Source devices of GStreamer's device monitor, in the monitor's order.
QList<CameraInfo> listCameras();

// The index in `cameras` of the camera that `wanted` names: the first camera whose display name is
// exactly `wanted`, else the first whose device path is the same file as `wanted` (so a link such as
// /dev/v4l/by-id/… names the node it points to); -1 when none matches.
int findCamera(const QList<CameraInfo>& cameras, const QString& wanted);

// Makes the camera named `nameOrPath` (display name or device path) the one that connecting takes,
// whenever it is present at that moment; the first camera otherwise. An empty name restores the default.
void setPreferredCamera(const QString& nameOrPath);
QString preferredCamera();

// The camera that createSources(device) takes at this moment; a test source is named by its
// description. An empty name when there is none.
CameraInfo chosenCamera(int device);

// The source elements of camera number `device`: the device's element from GStreamer's device monitor
// (its Video/Source devices in the monitor's order, the preferred camera standing in for number 0),
// which delivers every mode the device offers; or the bin of the source description set by a test; or,
// for a test camera of several modes, one bin per mode. Empty when there is no such camera or a
// description does not parse.
std::vector<fw::GstPtr<GstElement>> createSources(int device);

// The first of createSources(device): the camera's element, where it has one for all its modes.
fw::GstPtr<GstElement> createSource(int device);

} // namespace capture
