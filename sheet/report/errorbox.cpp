/*
 * Passes an error text to the static recorder if one is set, and otherwise blocks in a modal
 * message box until it is closed.
 */
#include "sheet/report/errorbox.h"

#include <QMessageBox>

namespace report {

std::function<void(const QString&)> ErrorBox::s_recorder;

void ErrorBox::show(QWidget* parent, const QString& text)
{
    if (s_recorder) {
        s_recorder(text);
        return;
    }
    QMessageBox::critical(parent, QStringLiteral("错误"), text);
}

void ErrorBox::setRecorder(std::function<void(const QString&)> recorder)
{
    s_recorder = std::move(recorder);
}

} // namespace report
