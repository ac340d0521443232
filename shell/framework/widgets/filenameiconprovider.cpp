#include "shell/framework/widgets/filenameiconprovider.h"

#include <QFileInfo>
#include <QMimeType>

namespace fw {

QIcon FileNameIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    // No folder icon of the folder's own: some desktops read it from a file inside the folder.
    if (info.isDir())
        return icon(Folder);
    if (info.isFile()) {
        const QMimeType type = m_mimeTypes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        const QIcon themed = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        if (!themed.isNull())
            return themed;
    }
    // Devices, FIFOs and sockets show as plain files.
    return icon(File);
}

QString FileNameIconProvider::type(const QFileInfo& info) const
{
    if (info.isFile()) {
        const QMimeType type = m_mimeTypes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }
    // Qt names every other kind (drive, folder, link, device) from the kind alone.
    return QFileIconProvider::type(info);
}

} // namespace fw
