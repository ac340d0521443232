#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace fw {

// Icons and type names for a file listing, told from each entry's name and kind (folder, file, link,
// device) alone. Qt's own provider reads a regular file's first bytes to tell its type, and its
// platform theme does the same for the icon: in /proc, /sys or on a device folder such a read can
// wait for ever (as root, /proc/kmsg blocks until the kernel logs a line), and on a slow mount it
// stalls every listing. A name says enough for a save dialog.
class FileNameIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QMimeDatabase m_mimeTypes;
};

} // namespace fw
