#pragma once
// The booth's capture start sequence, in its order and with its values, shared by the capture
// layer's tests and the camera button's tests, and the window the capture layer's tests put surfaces in.

#include "booth/capture/capture.h"

#include <QList>
#include <QWidget>

#include <memory>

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

// A stand-in for the booth window, shown: green, so that a surface's black is its own.
inline std::unique_ptr<QWidget> showBoothStandIn()
{
    auto booth = std::make_unique<QWidget>();
    booth->setWindowFlag(Qt::FramelessWindowHint);
    booth->setGeometry(100, 100, 400, 300);
    booth->setStyleSheet("background: #00a000");
    booth->show();
    return booth;
}
