/*
 * Creates capture surfaces and passes messages on to them, with a one-shot flag that makes the
 * next creation fail.
 */
#include "booth/capture/capture.h"

namespace {
bool s_failNextCreation = false;
} // namespace

namespace win32 {

CaptureSurface* capCreateCaptureWindowA(const char* title, unsigned style, int x, int y, int width, int height,
                                        QWidget* parent, int id)
{
    // The exchange runs first, so a call without a parent also uses up a requested failure.
    if (std::exchange(s_failNextCreation, false) || !parent)
        return nullptr;
    auto* surface = new CaptureSurface(parent);
    surface->setWindowTitle(QString::fromLocal8Bit(title));
    surface->setProperty("captureId", id);
    surface->setGeometry(x, y, width, height);
    surface->setVisible((style & WS_VISIBLE) != 0);
    return surface;
}

intptr_t SendMessage(CaptureSurface* surface, unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    return surface ? surface->handleMessage(msg, wParam, lParam) : 0;
}

} // namespace win32

namespace capture {

void failNextCreation()
{
    // A flag, not a count: several calls before a creation still fail just one.
    s_failNextCreation = true;
}

} // namespace capture
