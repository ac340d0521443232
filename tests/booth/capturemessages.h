#pragma once
// The booth's capture start sequence, in its order and with its values, shared by the capture
// layer's tests and the camera button's tests.

#include "booth/capture/capture.h"

#include <QList>

inline const QList<CapMessage> kStartMessages = {
    {win32::WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, 0},
    {win32::WM_CAP_SET_CALLBACK_ERRORA, 0, 0},
    {win32::WM_CAP_SET_CALLBACK_STATUSA, 0, 0},
    {win32::WM_CAP_DRIVER_CONNECT, 0, 0},
    {win32::WM_CAP_SET_SCALE, 1, 0},
    {win32::WM_CAP_SET_PREVIEWRATE, 66, 0},
    {win32::WM_CAP_SET_OVERLAY, 1, 0},
    {win32::WM_CAP_SET_PREVIEW, 1, 0},
};
