// Bitmap files and their error texts, the error report's texts, and the program folder.
#include "shell/framework/application.h"
#include "shell/framework/error.h"
#include "shell/framework/errorreport.h"
#include "shell/framework/picture.h"
#include "shell/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QImage sampleImage()
{
    QImage image(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, (x * y) & 0xff));
    return image;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const fw::Error& e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT
private slots:
    void loadErrors_data();
    void loadErrors();
    void saveErrors_data();
    void saveErrors();
    void roundTrip();
    void bitmapBytes_data();
    void bitmapBytes();
    void failedSaveKeepsExistingFile();
    void transparentColour();
    void fullStopRule_data();
    void fullStopRule();
    void captionRule_data();
    void captionRule();
    void programFolder();

private:
    QTemporaryDir m_dir;
};

void TestFiles::loadErrors_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("expected");   // %1 is the full path

    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>((i * 7919 + 13) % 251);
    const QByteArray valid = fw::Picture::encodeBitmap(sampleImage());

    QTest::newRow("missing file") << QByteArray()
                                  << QStringLiteral("Cannot open file \"%1\". No such file or directory");
    QTest::newRow("random bytes") << random << QStringLiteral("Bitmap image is not valid");
    QTest::newRow("truncated header") << valid.left(20) << QStringLiteral("Bitmap image is not valid");
    QTest::newRow("text file") << QByteArray("hello, world\n") << QStringLiteral("Bitmap image is not valid");
    QTest::newRow("signature only") << QByteArray("BM") << QStringLiteral("Bitmap image is not valid");
}

void TestFiles::loadErrors()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(QStringLiteral("input %1.bmp").arg(QTest::currentDataTag()));
    if (!content.isEmpty())
        writeBytes(path, content);

    fw::Picture picture(sampleImage());
    const QString message = errorOf([&] { picture.loadFromFile(path); });
    QCOMPARE(message, expected.arg(path));
    QCOMPARE(picture.image(), sampleImage()); // a failed load changes nothing
}

void TestFiles::saveErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QString missingDir = m_dir.filePath(QStringLiteral("no such folder/shot.bmp"));
    const QString fileAsDir = m_dir.filePath(QStringLiteral("plain.txt/shot.bmp"));
    QTest::newRow("folder missing")
        << missingDir << QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(missingDir);
    QTest::newRow("folder is a file") << fileAsDir
                                      << QStringLiteral("Cannot create file \"%1\". Not a directory").arg(fileAsDir);
    QTest::newRow("disk full") << QStringLiteral("/dev/full") << QStringLiteral("Stream write error");
}

void TestFiles::saveErrors()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    writeBytes(m_dir.filePath(QStringLiteral("plain.txt")), "x");
    const fw::Picture picture(sampleImage());
    QCOMPARE(errorOf([&] { picture.saveToFile(path); }), expected);
}

void TestFiles::roundTrip()
{
    const QString path = m_dir.filePath(QStringLiteral("round.jpg")); // the extension does not matter
    fw::Picture(sampleImage()).saveToFile(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("BM"));
    QCOMPARE(bytes.size(), 54 + 240 * 3 * 180);
    fw::Picture loaded;
    loaded.loadFromFile(path);
    QCOMPARE(loaded.image(), sampleImage());
}

void TestFiles::bitmapBytes_data()
{
    // A picture five pixels wide, so that each row needs padding, with every pixel its own colour.
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(0x10 * x + y, 0x40 + 0x10 * y, 0x80 + x));
    QImage translucent = image.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < translucent.width(); ++x)
        translucent.setPixel(x, 1, (translucent.pixel(x, 1) & 0xffffffu) | 0x40000000u);
    QImage printDpi = image;
    printDpi.setDotsPerMeterX(11811);
    printDpi.setDotsPerMeterY(11811);

    QTest::addColumn<QImage>("image");
    QTest::newRow("display format") << image;
    QTest::newRow("alpha channel") << translucent;
    QTest::newRow("300 dpi") << printDpi;
    QTest::newRow("24-bit format") << image.convertToFormat(QImage::Format_RGB888);
    QTest::newRow("8-bit palette") << image.convertToFormat(QImage::Format_Indexed8);
}

void TestFiles::bitmapBytes()
{
    // Every saved picture is the same Windows bitmap: 40-byte info header, 24 bits per pixel at 96 dpi
    // (3780 pixels per metre), rows bottom-up in blue-green-red order, each padded to four bytes.
    QFETCH(QImage, image);
    const QByteArray expected = QByteArray::fromHex(
        "424d 66000000 0000 0000 36000000"                       // 102 bytes, pixels from byte 54
        "28000000 05000000 03000000 0100 1800 00000000 30000000" // 5 x 3, 24 bits, 48 bytes of pixels
        "c40e0000 c40e0000 00000000 00000000"                    // 3780 x 3780 pixels per metre
        "806002 816012 826022 836032 846042 00"                  // the bottom row first
        "805001 815011 825021 835031 845041 00"
        "804000 814010 824020 834030 844040 00");
    QCOMPARE(fw::Picture::encodeBitmap(image).toHex(), expected.toHex());
}

void TestFiles::failedSaveKeepsExistingFile()
{
    // A file size limit makes the write fail part-way, as a full disk would.
    const QString path = m_dir.filePath(QStringLiteral("existing.bmp"));
    writeBytes(path, "precious");
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const QString message = errorOf([&] { fw::Picture(sampleImage()).saveToFile(path); });
    setrlimit(RLIMIT_FSIZE, &old);

    QCOMPARE(message, QStringLiteral("Stream write error"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("precious"));
    const QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        QVERIFY2(!name.startsWith(u'.'), qPrintable(name + QStringLiteral(" left behind")));
}

void TestFiles::transparentColour()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    image.setPixel(0, 2, qRgb(0xDC, 0xF3, 0xDC));
    fw::Picture picture(image);
    QCOMPARE(picture.transparentColor(), qRgb(0xDC, 0xF3, 0xDC)); // bottom-left pixel
    picture.setTransparentColor(qRgb(255, 255, 255));
    const fw::Picture copy = picture;
    QCOMPARE(copy.transparentColor(), qRgb(255, 255, 255)); // travels with a copy
    QCOMPARE(qAlpha(fw::Picture(image).withTransparency().pixel(0, 2)), 0);
    QCOMPARE(qAlpha(fw::Picture(image).withTransparency().pixel(1, 1)), 255);
}

void TestFiles::fullStopRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Resource not found"
                            << "Resource not found.";
    QTest::newRow("digit") << "Error 42"
                           << "Error 42.";
    QTest::newRow("already a full stop") << "Stream write error."
                                         << "Stream write error.";
    QTest::newRow("closing quote sorts before") << "Cannot open \"x\""
                                                << "Cannot open \"x\"";
    QTest::newRow("bracket sorts before") << "failed (2)"
                                          << "failed (2)";
    QTest::newRow("Chinese") << "打开失败"
                             << "打开失败.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFiles::fullStopRule()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(fw::ErrorReport::withFullStop(text), shown);
}

void TestFiles::captionRule_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("caption");
    QTest::newRow("plain") << "framebooth"
                           << "framebooth";
    QTest::newRow("capitals") << "FRAMEBOOTH.EXE"
                              << "Framebooth";
    QTest::newRow("mixed with dots") << "PhotoBooth.v2.bin"
                                     << "Photobooth";
    QTest::newRow("one letter") << "X.exe"
                                << "X";
}

void TestFiles::captionRule()
{
    QFETCH(QString, fileName);
    QFETCH(QString, caption);
    QCOMPARE(fw::Application::titleFromFileName(fileName), caption);
}

void TestFiles::programFolder()
{
    const QString folder = ProgramFolder();
    QVERIFY(folder.endsWith(u'/'));
    QCOMPARE(folder, QCoreApplication::applicationDirPath() + u'/');
}

QTEST_MAIN(TestFiles)
#include "tst_files.moc"
