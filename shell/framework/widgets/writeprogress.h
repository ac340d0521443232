#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace fw {

// Writes `data` to `path` as writeFileReplacing does, on a thread of its own, while the window's
// event loop goes on: a device that drains slowly or a stuck medium never freezes the window. A
// write that lasts more than a moment shows a progress dialog over `parent` (the active window
// where none is given) whose Cancel stops it and leaves a regular target as it was; one that makes
// no progress for writeStallTimeout() fails. Returns false when the user cancelled (nothing to
// report); throws fw::Error with the writer's texts on failure. Off the GUI thread, or without a
// QApplication, it writes in place.
bool writeFileWithProgress(const QString& path, const QByteArray& data, QWidget* parent = nullptr);

// How many such writes are still going on, those given up by a cancel or a stall included (they
// end on their own once the medium answers again).
int writesInProgress();

} // namespace fw
