#pragma once

#include <QObject>

namespace fw {

// When a modal window (a dialog, a message box, the print preview) is shown or hidden, the
// stay-on-top forms drop or return.
class ModalWatcher : public QObject
{
public:
    // Watches every window of the program from now on; once.
    static void install();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace fw
