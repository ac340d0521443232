#pragma once

#include "booth/capture/capturesource.h"
#include "shell/framework/media/gst.h"
#include "shell/framework/media/gstbuswatch.h"

#include <QList>
#include <QObject>

#include <memory>

namespace capture {

// Watches the cameras (GStreamer's Video/Source devices) come and go. The device monitor posts a
// message on its bus for each camera plugged in or pulled out; the bus is read on the Qt thread, so
// the signals come on that thread and cost nothing while the device list stays as it is. A camera
// that was already there when the watch started is not announced again.
class DeviceWatch : public QObject
{
    Q_OBJECT

public:
    explicit DeviceWatch(QObject* parent = nullptr);
    ~DeviceWatch() override;

    // False when the monitor could not start (no device provider at all): nothing is ever announced.
    bool isWatching() const { return m_watch != nullptr; }

signals:
    void added(const capture::CameraInfo& camera);
    void removed(const capture::CameraInfo& camera);

private:
    void handleMessage(GstMessage* message);

    fw::GstPtr<GstDeviceMonitor> m_monitor;
    std::unique_ptr<fw::GstBusWatch> m_watch;
    QList<CameraInfo> m_present; // the cameras plugged in, as far as announced
};

} // namespace capture
