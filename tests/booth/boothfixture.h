#pragma once
// Shared fixture of the booth tests: the real program started without the splash time, program
// folder fixtures laid out beside the test executable, and the error boxes recorded.

#include "booth/f_border.h"
#include "booth/f_main.h"
#include "sheet/f_images.h"
#include "sheet/f_select.h"
#include "shell/app/startup.h"
#include "shell/framework/widgets/application.h"
#include "shell/framework/widgets/controls.h"
#include "shell/framework/widgets/errorreport.h"
#include "shell/framework/widgets/glyphbutton.h"
#include "shell/framework/widgets/picture.h"
#include "shell/framework/widgets/savepicturedialog.h"
#include "shell/framework/widgets/shapebutton.h"
#include "shell/programfolder.h"

#include <QDir>
#include <QPainter>
#include <QTest>

namespace fixture {

// How long a slow step (a camera's first picture, a shot) may take on a machine whose every core is
// busy: a cap for the waits, never an expectation.
inline constexpr int kSlowMs = 30000;

inline QStringList& errors()
{
    static QStringList list;
    return list;
}

inline QString folder()
{
    return QCoreApplication::applicationDirPath();
}

inline QString borderFolder()
{
    return folder() + QStringLiteral("/花边");
}

// A colour that identifies border n (never white).
inline QRgb borderColour(int n)
{
    return qRgb((n * 53) % 200, (n * 97) % 200, 40 + n % 150);
}

// A border of the given size: the frame in border n's colour, a pure white window inside.
inline QImage borderImage(int n, QSize size = QSize(320, 240))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(borderColour(n));
    QPainter(&image).fillRect(QRect(size.width() / 6, size.height() / 6, size.width() * 2 / 3, size.height() * 2 / 3),
                              Qt::white);
    return image;
}

// Lays out a catalogue holding exactly `numbers`.
inline void makeCatalogue(const QList<int>& numbers, QSize size = QSize(320, 240))
{
    QDir(borderFolder()).removeRecursively();
    QDir().mkpath(borderFolder());
    for (int n : numbers)
        fw::Picture(borderImage(n, size)).saveToFile(borderFolder() + QStringLiteral("/%1.bmp").arg(n));
}

inline QList<int> range(int first, int last)
{
    QList<int> list;
    for (int n = first; n <= last; ++n)
        list << n;
    return list;
}

// Starts the program once per process (no splash time) and records error boxes from then on.
inline void startBooth()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    fw::ErrorReport::setRecorder([](QMessageBox::Icon, const QString&, const QString& text) { errors() << text; });
    startUp(*fw::Application::instance(), 0);
    if (!QTest::qWaitForWindowExposed(Frm_main, kSlowMs))
        qWarning("the booth window was not exposed");
}

// Clicks a picture button through the event loop, so an exception goes to the error report.
inline void press(fw::ShapeButton* button)
{
    QMetaObject::invokeMethod(button, &fw::ShapeButton::click, Qt::QueuedConnection);
    QCoreApplication::processEvents();
}

inline QString cannotOpen(int n)
{
    return QStringLiteral("Cannot open file \"%1/%2.bmp\". No such file or directory.").arg(borderFolder()).arg(n);
}

} // namespace fixture

#define FIXTURE_MAIN(TestClass)                                                                                        \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        fw::Application app(argc, argv);                                                                               \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

#include "art/gen/wav.h"
#include "booth/f_getpic.h"
#include "shell/framework/widgets/imagecontrol.h"
#include "shell/framework/widgets/timer.h"

#include <vector>

namespace fixture {

// One shot from the press to the result in the sheet, through the event loop.
inline void shoot()
{
    press(Frm_main->btn_setpic);
    QTRY_VERIFY_WITH_TIMEOUT(!Frm_main->Timer1->enabled(), kSlowMs);
}

// What a shot must give: `preview` with the border stretched over it, its white left undrawn.
inline QImage composite(const QImage& preview, const QImage& border)
{
    QImage out(240, 180, QImage::Format_RGB32);
    QPainter painter(&out);
    painter.drawImage(QRect(0, 0, 240, 180), preview);
    fw::Picture keyed(border);
    keyed.setTransparentColor(qRgb(255, 255, 255));
    painter.drawImage(QRect(0, 0, 240, 180), keyed.withTransparency());
    return out;
}

// A 16-bit mono WAV of `ms` milliseconds of a quiet tone.
inline QByteArray wav(int ms)
{
    const int rate = 22050;
    std::vector<qint16> samples(std::size_t(rate * ms / 1000));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qint16(int(i % 50) * 100 - 2500);
    return artgen::monoWav(samples, rate);
}

// Lays out the sound folder with the three cues (or removes it).
inline void makeSounds(bool present)
{
    const QString dir = folder() + QStringLiteral("/sound");
    QDir(dir).removeRecursively();
    if (!present)
        return;
    QDir().mkpath(dir);
    for (const char* name : {"Clink.wav", "clickerx.wav", "UhhhYeah.wav"}) {
        QFile f(dir + u'/' + QString::fromLatin1(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(wav(100));
    }
}

} // namespace fixture
