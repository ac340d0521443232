#include "sheet/report/savefile.h"

#include "shell/framework/error.h"
#include "shell/framework/filewriter.h"

namespace report {

bool saveFile(const QString& path, const QByteArray& data, QString* errorText)
{
    try {
        fw::writeFileReplacing(path, data);
        return true;
    } catch (const fw::Error& error) {
        if (errorText)
            *errorText = error.message();
        return false;
    }
}

} // namespace report
