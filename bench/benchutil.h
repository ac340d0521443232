#pragma once
// Small helpers shared by the booth benchmarks: medians, resident memory, and a border catalogue
// laid out beside the benchmark's executable (its program folder).

#include "shell/framework/picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace bench {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// A field of /proc/self/status in kB: "VmRSS" (all resident memory), "RssAnon" (the process's own
// memory), "RssShmem" (shared memory, such as the X server's window images).
inline long statusKb(const char* field = "VmRSS")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

inline long residentKb()
{
    return statusKb("VmRSS");
}

// Borders 1..176 of 320 × 240 with a white window, in the program folder.
inline void makeCatalogue()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/花边");
    QDir().mkpath(dir);
    for (int n = 1; n <= 176; ++n) {
        const QString path = dir + QStringLiteral("/%1.bmp").arg(n);
        if (QFile::exists(path))
            continue;
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(qRgb((n * 53) % 200, (n * 97) % 200, 40 + n % 150));
        QPainter(&image).fillRect(40, 30, 240, 180, Qt::white);
        fw::Picture(image).saveToFile(path);
    }
}

} // namespace bench
