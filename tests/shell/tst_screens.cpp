// The window set on screens of several sizes and scales. Each row starts an X server with a screen
// of its size and runs the program in a child process there at its scale; the child reports where
// the X server has the windows (device pixels) and what a shot gave.
#include "../booth/boothfixture.h"
#include "wmhelpers.h"

#include "booth/capture/capture.h"
#include "booth/capture/capturesurface.h"
#include "booth/f_getpic.h"
#include "shell/framework/widgets/imagecontrol.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

const char* const kChildVariable = "FRAMEBOOTH_SCREEN_CHILD";

// The window table: positions at 96 DPI and client sizes; the marker stands on slot 2 of the panel.
struct Member
{
    const char* name;
    QRect design;
};

const Member kWindowSet[] = {
    {"booth", {242, 206, 613, 446}}, {"overlay", {242 + 25, 206 + 25, 241, 181}}, {"compositor", {578, 230, 240, 180}},
    {"panel", {160, 96, 754, 576}},  {"marker", {160 + 160, 96 + 12, 150, 120}},
};

QWidget* memberWindow(const QString& name)
{
    if (name == u"booth")
        return Frm_main;
    if (name == u"overlay")
        return frm_border;
    if (name == u"compositor")
        return Frm_main->Compositor;
    if (name == u"panel")
        return Frm_Images;
    return frm_select;
}

bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 30000)
        QTest::qWait(10);
    return condition();
}

// The child: the program with its whole window set on screen, then a shot, saved as a bitmap.
// Where a 240 x 180 area of the booth at `design` (client pixels) shows on the screen at `scale`.
QRect deviceArea(const QRect& booth, QPoint design, double scale)
{
    return QRect(booth.topLeft() + QPoint(qRound(design.x() * scale), qRound(design.y() * scale)),
                 QSize(qRound(240 * scale), qRound(180 * scale)));
}

// The pixels the screen shows in `area` once they have settled (two equal reads after painting).
QImage settledPixels(const QRect& area)
{
    QImage before;
    QImage now;
    waitUntil([&] {
        before = now;
        now = wm::screenPixels(area);
        return !now.isNull() && now == before;
    });
    return now;
}

// Takes a shot. Returns how many device pixels of the result image on the screen differ from what
// the preview area (the preview with the overlay's border over it) showed before the shot, or -1
// where the two areas are not both on the screen.
qsizetype shotDiffersFromPreview(const QRect& booth, double scale)
{
    const QRect previewArea = deviceArea(booth, {25, 25}, scale);
    const QRect resultArea = deviceArea(booth, {336, 24}, scale);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const bool bothShown = QRect(screen.topLeft(), screen.size() * scale).contains(resultArea.united(previewArea));
    const QImage previewShown = bothShown ? settledPixels(previewArea) : QImage();
    fixture::shoot();
    if (!bothShown)
        return -1;
    waitUntil([&] { return wm::screenPixels(resultArea) == previewShown; });
    const QImage resultShown = wm::screenPixels(resultArea);
    if (resultShown.size() != previewShown.size())
        return previewShown.width() * previewShown.height();
    qsizetype differing = 0;
    for (int y = 0; y < previewShown.height(); ++y) {
        for (int x = 0; x < previewShown.width(); ++x)
            differing += previewShown.pixel(x, y) != resultShown.pixel(x, y);
    }
    return differing;
}

// The child: the program with its whole window set on screen, a shot of the portrait (saved as a
// bitmap) and one of a live camera. Prints one line per window ("name x y width height", device
// pixels), one for the first shot and one for how many pixels of each shot on the screen differ
// from the preview area.
int runChild()
{
    fixture::startBooth();
    const double scale = Frm_main->devicePixelRatioF();
    const QImage expected =
        fixture::composite(Frm_main->Image_people->picture().image(), frm_border->Image_border->picture().image());
    waitUntil([] { return wm::mapped(Frm_main) && wm::mapped(frm_border); });
    waitUntil([] { return frm_border->windowHandle() && frm_border->windowHandle()->isExposed(); });
    const QRect booth = wm::screenGeometry(Frm_main);
    const qsizetype portraitDiffers = shotDiffersFromPreview(booth, scale);
    const QImage result = Frm_main->image_getpic->picture().image();

    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("shot.bmp"));
    fw::SavePictureDialog::setNextFileName(saved);
    Frm_main->savepicExecute();

    // The live picture is drawn by the capture surface, by the same rule.
    capture::setSourceDescription(QStringLiteral("videotestsrc is-live=true pattern=smpte"));
    fixture::press(Frm_main->bBtnstart);
    const bool live = waitUntil([] { return CaptureWnd && CaptureWnd->frameCount() > 2; });
    const qsizetype cameraDiffers = live ? shotDiffersFromPreview(booth, scale) : -2;
    fixture::press(Frm_main->bBtnstart);

    Frm_main->Compositor->show();
    Frm_main->BtnshowClick();
    Frm_Images->ImagesDragDrop(Frm_Images->SlotImages[1], Frm_Images->SlotImages[1]);
    for (const Member& member : kWindowSet) {
        QWidget* window = memberWindow(QString::fromLatin1(member.name));
        waitUntil([window] { return wm::mapped(window); });
        const QRect rect = wm::screenGeometry(window);
        std::printf("%s %d %d %d %d\n", member.name, rect.x(), rect.y(), rect.width(), rect.height());
    }
    const QSize savedSize = QImageReader(saved).size();
    std::printf("shot %d %d %d saved %d %d\n", result.width(), result.height(),
                result.convertToFormat(QImage::Format_RGB32) == expected ? 1 : 0, savedSize.width(),
                savedSize.height());
    std::printf("differing %lld %lld\n", static_cast<long long>(portraitDiffers),
                static_cast<long long>(cameraDiffers));
    std::fflush(stdout);
    return 0;
}

// An X server of its own with one screen of the given size, ended with the object.
class XServer
{
public:
    explicit XServer(QSize size)
    {
        // -displayfd 1: the server writes its display number to our end of its output.
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray out;
        while (!out.contains('\n') && m_process.waitForReadyRead(30000))
            out += m_process.readAllStandardOutput();
        if (out.contains('\n'))
            m_display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
    }
    ~XServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

} // namespace

class TestScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowSetOnTheScreen_data();
    void windowSetOnTheScreen();
};

void TestScreens::initTestCase()
{
    fixture::makeSounds(true); // the camera starts only with its cue
    fixture::makeCatalogue(fixture::range(1, 176));
}

void TestScreens::windowSetOnTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPoint>("booth"); // device pixels
    QTest::addColumn<QString>("fits");
    const QString factor = QStringLiteral("QT_SCALE_FACTOR");
    // At scale 1 every screen holds the set at the positions of the window table.
    QTest::newRow("1024x768 scale 1") << QSize(1024, 768) << factor << 1.0 << QPoint(242, 206) << "set";
    QTest::newRow("1280x1024 scale 1") << QSize(1280, 1024) << factor << 1.0 << QPoint(242, 206) << "set";
    QTest::newRow("3840x2160 scale 1") << QSize(3840, 2160) << factor << 1.0 << QPoint(242, 206) << "set";
    // 512 x 384 screen pixels at 96 DPI: not even the booth fits; its top-left corner is kept.
    QTest::newRow("1024x768 scale 2") << QSize(1024, 768) << factor << 2.0 << QPoint(0, 0) << "none";
    // 640 x 512: the set (754 x 576) does not fit, the booth (613 x 446) does and stays whole.
    QTest::newRow("1280x1024 scale 2") << QSize(1280, 1024) << factor << 2.0 << QPoint(2 * 25, 2 * 66) << "booth";
    QTest::newRow("1280x1024 screen scale 2")
        << QSize(1280, 1024) << QStringLiteral("QT_SCREEN_SCALE_FACTORS") << 2.0 << QPoint(2 * 25, 2 * 66) << "booth";
    QTest::newRow("3840x2160 scale 2") << QSize(3840, 2160) << factor << 2.0 << QPoint(2 * 242, 2 * 206) << "set";
    // Fractional scales: device positions are rounded, relative to the booth's for its set.
    QTest::newRow("1920x1080 scale 1.25") << QSize(1920, 1080) << factor << 1.25 << QPoint(303, 258) << "set";
    QTest::newRow("1920x1080 scale 1.5") << QSize(1920, 1080) << factor << 1.5 << QPoint(363, 309) << "set";
    QTest::newRow("1920x1080 scale 1.75") << QSize(1920, 1080) << factor << 1.75 << QPoint(424, 264) << "set";
}

void TestScreens::windowSetOnTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QString, variable);
    QFETCH(double, scale);
    QFETCH(QPoint, booth);
    QFETCH(QString, fits);

    XServer server(screen);
    QVERIFY(!server.display().isEmpty());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DISPLAY"), server.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(variable, QString::number(scale));
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitCode(), 0);

    QHash<QString, QRect> shown;
    QStringList shot;
    QStringList differing;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QStringList words = QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
        if (words.value(0) == u"shot")
            shot = words;
        else if (words.value(0) == u"differing")
            differing = words;
        else if (words.size() == 5)
            shown.insert(words[0], QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt()));
    }

    // One offset moves the whole set: every window keeps its place relative to the booth. The
    // overlay and the compositor lie over areas of the booth and stand exactly on the device pixels
    // the booth draws those areas on; the others are as near their places as whole pixels allow.
    const QRect boothDesign = kWindowSet[0].design;
    const auto scaled = [scale](QPoint p) { return QPoint(qRound(p.x() * scale), qRound(p.y() * scale)); };
    for (const Member& member : kWindowSet) {
        const QString name = QString::fromLatin1(member.name);
        const QRect rect = shown.value(name);
        const QSize size(qRound(member.design.width() * scale), qRound(member.design.height() * scale));
        QCOMPARE(rect.size(), size);
        const QPoint place = booth + scaled(member.design.topLeft() - boothDesign.topLeft());
        if (boothDesign.contains(member.design))
            QCOMPARE(rect.topLeft(), place);
        else
            QVERIFY2((rect.topLeft() - place).manhattanLength() <= 2, qPrintable(name));
    }
    const QRect screenRect(QPoint(0, 0), screen);
    if (fits == u"set") {
        for (const QRect& rect : std::as_const(shown))
            QVERIFY(screenRect.contains(rect));
    } else if (fits == u"booth") {
        QVERIFY(screenRect.contains(shown.value(QStringLiteral("booth"))));
    }

    // The shot is the 240 x 180 picture at any scale, and so is the saved bitmap.
    QCOMPARE(shot, (QStringList{"shot", "240", "180", "1", "saved", "240", "180"}));
    // On the screen the result image shows what the preview area showed (the portrait and the
    // overlay's border over it), pixel for pixel, wherever both are on the screen: for the portrait
    // and for a live picture.
    if (fits != u"none")
        QCOMPARE(differing, (QStringList{"differing", "0", "0"}));
}

int main(int argc, char** argv)
{
    fw::Application app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVariable))
        return runChild();
    TestScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screens.moc"
