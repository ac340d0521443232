#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace fw {

// The default error report: a message box with the error icon, the exception's text and the
// application title as caption.
class ErrorReport
{
public:
    static void showException(const QString& text);

    // Adds a full stop when the text's last character sorts after "." (letters and digits do).
    static QString withFullStop(const QString& text);

    // Test seam: message boxes shown by the framework go to `recorder` instead of the screen.
    using Recorder = std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)>;
    static void setRecorder(Recorder recorder);
    static bool isRecording();
    static void record(QMessageBox::Icon icon, const QString& caption, const QString& text);
};

} // namespace fw
