/*
 * Shows error boxes, or hands them to a recorder while one is set. Exceptions and explicit errors
 * both end in showError, so caption and punctuation are the same on either path.
 */
#include "shell/framework/widgets/errorreport.h"

#include "shell/framework/widgets/application.h"

#include <QApplication>

namespace fw {

namespace {
ErrorReport::Recorder& recorder()
{
    // Built on first use, so it is ready however early a caller needs it.
    static ErrorReport::Recorder r;
    return r;
}
} // namespace

QString ErrorReport::withFullStop(const QString& text)
{
    // "Disk full" gains a stop; "Failed!" does not, since "!" sorts before ".".
    if (!text.isEmpty() && text.back() > QChar(u'.'))
        return text + u'.';
    return text;
}

void ErrorReport::setRecorder(Recorder r)
{
    // An empty function turns recording off again.
    recorder() = std::move(r);
}

bool ErrorReport::isRecording()
{
    return static_cast<bool>(recorder());
}

void ErrorReport::record(QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    // Calling an empty std::function throws, so check isRecording first.
    recorder()(icon, caption, text);
}

void ErrorReport::showException(const QString& text)
{
    showError(nullptr, text);
}

void ErrorReport::showError(QWidget* parent, const QString& text)
{
    const QString caption = Application::title();
    const QString message = withFullStop(text);
    if (isRecording()) {
        record(QMessageBox::Critical, caption, message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace fw
