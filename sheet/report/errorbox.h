#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace report {

// The engine's own message box for printing and export errors.
class ErrorBox
{
public:
    static void show(QWidget* parent, const QString& text);

    // Test seam: while a recorder is set, texts go to it and no box is shown. An empty function
    // restores the box.
    static void setRecorder(std::function<void(const QString&)> recorder);

private:
    static std::function<void(const QString&)> s_recorder;
};

} // namespace report
