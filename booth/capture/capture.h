#pragma once

#include "booth/capture/capturesurface.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// Thin stand-ins that keep the names of the Win32 calls the booth's handlers were designed around
// (Video for Windows capture: capCreateCaptureWindowA, SendMessage and its WM_CAP_* messages, with
// the window styles they take), here working on a CaptureSurface.
namespace win32 {

// Window styles understood by capCreateCaptureWindowA.
inline constexpr unsigned WS_CHILD = 0x40000000;
inline constexpr unsigned WS_VISIBLE = 0x10000000;

// Capture messages, sent to a surface with SendMessage.
inline constexpr unsigned WM_CAP_SET_CALLBACK_ERRORA = 0x402;
inline constexpr unsigned WM_CAP_SET_CALLBACK_STATUSA = 0x403;
inline constexpr unsigned WM_CAP_SET_CALLBACK_VIDEOSTREAM = 0x406;
inline constexpr unsigned WM_CAP_DRIVER_CONNECT = 0x40A;
inline constexpr unsigned WM_CAP_DRIVER_DISCONNECT = 0x40B;
inline constexpr unsigned WM_CAP_SET_PREVIEW = 0x432;
inline constexpr unsigned WM_CAP_SET_OVERLAY = 0x433;
inline constexpr unsigned WM_CAP_SET_PREVIEWRATE = 0x434;
inline constexpr unsigned WM_CAP_SET_SCALE = 0x435;

// Creates a capture surface as a child of `parent` at (x, y) in its client area, `width` × `height`,
// shown when `style` has WS_VISIBLE. The parent owns it. nullptr when there is no parent (or when a
// test asked for a failure).
CaptureSurface* capCreateCaptureWindowA(const char* title, unsigned style, int x, int y, int width, int height,
                                        QWidget* parent, int id);

// Hands a capture message to `surface`; 0 for a null surface. See CaptureSurface::handleMessage().
intptr_t SendMessage(CaptureSurface* surface, unsigned msg, uintptr_t wParam, intptr_t lParam);

} // namespace win32

namespace capture {

// Test seams. The next capCreateCaptureWindowA fails, once.
void failNextCreation();
// Connecting takes this GStreamer pipeline description (e.g. "videotestsrc is-live=true") as its
// camera, whatever the device number.
void setSourceDescription(const QString& description);
// Connecting takes a camera of several modes, one GStreamer pipeline description for each (e.g.
// "videotestsrc is-live=true ! video/x-raw,width=320,height=240"): the camera offers every mode that
// its descriptions give, and delivers the mode the preview asks for from that mode's description
// alone, as a device delivers only the mode it is set to.
void setSourceModes(const QStringList& descriptions);
// Connecting finds no camera.
void setNoDevice();
// Connecting takes the cameras that GStreamer's device monitor offers (the default).
void useDeviceMonitor();

} // namespace capture
