#include "borders.h"
#include "helpsources.h"
#include "pictures.h"
#include "sounds.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

const char kUsage[] = "usage: artgen --pictures <dir>\n"
                      "       artgen --icons <dir>\n"
                      "       artgen --program-data <dir>\n"
                      "       artgen --help-sources <source dir> <target dir>\n"
                      "       artgen --contact-sheet <file.png> [<first> <last>]";

int fail(const QString& message)
{
    std::fprintf(stderr, "artgen: %s\n", qPrintable(message));
    return 1;
}

} // namespace

// artgen draws every picture, sound and border of the program, deterministically:
//   --pictures      the embedded pictures (PNG)
//   --icons         the desktop's program icons in the usual sizes (PNG)
//   --program-data  sound/*.wav and the border catalogue 花边/1.bmp .. 176.bmp of the program folder
//   --help-sources  the help project re-encoded for the help compiler
//   --contact-sheet the borders side by side with their numbers, for judging them
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return fail(QString::fromLatin1(kUsage));
    const QString& mode = args[0];
    QString error;
    bool ok = false;
    if (mode == QLatin1String("--pictures") && args.size() == 2) {
        ok = artgen::writePictures(args[1], &error);
    } else if (mode == QLatin1String("--icons") && args.size() == 2) {
        ok = artgen::writeIcons(args[1], &error);
    } else if (mode == QLatin1String("--program-data") && args.size() == 2) {
        const QDir dir(args[1]);
        ok = artgen::writeSounds(dir.filePath(QStringLiteral("sound")), &error) &&
             artgen::writeCatalogue(dir.filePath(QStringLiteral("花边")), &error);
    } else if (mode == QLatin1String("--help-sources") && args.size() == 3) {
        ok = artgen::convertHelpSources(args[1], args[2], &error);
    } else if (mode == QLatin1String("--contact-sheet") && (args.size() == 2 || args.size() == 4)) {
        const bool range = args.size() == 4;
        const int first = range ? std::clamp(args[2].toInt(), 1, artgen::kBorderCount) : 1;
        const int last = range ? std::clamp(args[3].toInt(), first, artgen::kBorderCount) : artgen::kBorderCount;
        ok = artgen::contactSheet(first, last).save(args[1], "PNG");
        if (!ok)
            error = QStringLiteral("cannot write %1").arg(args[1]);
    } else {
        return fail(QString::fromLatin1(kUsage));
    }
    return ok ? 0 : fail(error);
}
