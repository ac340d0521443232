/*
 * Copies the files of one directory to another in name order, turning the help project's text
 * files from UTF-8 into GBK and passing the others through byte for byte. The first failure ends
 * the run with a message in *error; files written before it stay in the target.
 */
#include "helpsources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace artgen {

bool convertHelpSources(const QString& sourceDir, const QString& targetDir, QString* error)
{
    if (!QDir().mkpath(targetDir)) {
        *error = QStringLiteral("cannot create %1").arg(targetDir);
        return false;
    }
    static const QStringList textSuffixes{QStringLiteral("hhp"), QStringLiteral("hhc"), QStringLiteral("hhk"),
                                          QStringLiteral("html"), QStringLiteral("htm")};
    const QFileInfoList files = QDir(sourceDir).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        QFile in(info.filePath());
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(info.filePath());
            return false;
        }
        QByteArray bytes = in.readAll();
        if (textSuffixes.contains(info.suffix().toLower())) {
            QStringDecoder fromUtf8(QStringDecoder::Utf8);
            QString text = fromUtf8(bytes);
            // Matching ignores case, so charset=UTF-8 is rewritten too.
            text.replace(QStringLiteral("charset=utf-8"), QStringLiteral("charset=gb2312"), Qt::CaseInsensitive);
            QStringEncoder toGbk("GBK");
            bytes = toGbk(text);
            // Both converters keep an error flag, so one test covers undecodable input and
            // characters GBK lacks. It comes before the target is opened, so a failed conversion
            // doesn't touch that file.
            if (fromUtf8.hasError() || toGbk.hasError()) {
                *error = QStringLiteral("%1 is not UTF-8 text that GBK can hold").arg(info.filePath());
                return false;
            }
        }
        QFile out(QDir(targetDir).filePath(info.fileName()));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            *error = QStringLiteral("cannot write %1").arg(out.fileName());
            return false;
        }
    }
    return true;
}

} // namespace artgen
