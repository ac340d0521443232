/*
 * Maps the writer's outcomes to a result and a text: true when written, false with the text
 * cleared when cancelled, false with the message when fw::Error is thrown.
 */
#include "sheet/report/savefile.h"

#include "shell/framework/files/error.h"
#include "shell/framework/widgets/writeprogress.h"

namespace report {

bool saveFile(const QString& path, const QByteArray& data, QString* errorText)
{
    try {
        const bool written = fw::writeFileWithProgress(path, data);
        if (!written && errorText)
            errorText->clear();
        return written;
    } catch (const fw::Error& error) {
        if (errorText)
            *errorText = error.message();
        return false;
    }
}

} // namespace report
