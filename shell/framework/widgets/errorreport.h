#pragma once

#include "shell/framework/files/error.h"

#include <QMessageBox>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace fw {

// The error report of the whole system: a message box with the error icon, the text and the
// application title as caption. The report engine's printing and export errors use it too.
class ErrorReport
{
public:
    // The default handler's box for an exception that left an event handler, over the active window.
    static void showException(const QString& text);
    // The same box over `parent` (the active window when none is given).
    static void showError(QWidget* parent, const QString& text);

    // Runs an event handler and shows an exception that leaves it. The connections of the control
    // tables' handlers (see connectHandler) and image controls' drop handlers run through this, so
    // that an exception never unwinds through Qt's own frames: Qt is built without exception
    // support there and would leak the events and state those frames hold.
    template <typename Handler> static void run(Handler&& handler) noexcept
    {
        try {
            handler();
        } catch (const Error& e) {
            showException(e.message());
        } catch (const std::exception& e) {
            showException(QString::fromUtf8(e.what()));
        }
    }

    // Adds a full stop when the text's last character sorts after "." (letters and digits do).
    static QString withFullStop(const QString& text);

    // Test seam: message boxes shown by the framework go to `recorder` instead of the screen.
    using Recorder = std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)>;
    static void setRecorder(Recorder recorder);
    static bool isRecording();
    static void record(QMessageBox::Icon icon, const QString& caption, const QString& text);
};

} // namespace fw
