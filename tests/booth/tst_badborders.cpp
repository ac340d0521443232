// Broken and hostile files in the border catalogue: each gives its error box (or, for run-length
// data that stops early, a border with defined pixels), the previous border stays, and the booth
// keeps answering.
#include "boothfixture.h"

#include "shell/framework/widgets/imagecontrol.h"

#include <QtEndian>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Bad
{
    CutOff,
    EarlyRle,
    TooLarge,
    Fifo,
    LinkToZero,
    Sparse,
    Folder
};

// An 8-bit run-length bitmap of `width` × `height` with palette entry 0 `fill` and 1 white, whose
// data paints `runs` white pixels at the start of the bottom row and then stops without an end code.
QByteArray earlyEndingRle(int width, int height, QRgb fill, int runs)
{
    QByteArray out(14 + 40 + 8, '\0');
    auto* p = reinterpret_cast<uchar*>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(14 + 40 + 8, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(8, p + 28);
    qToLittleEndian<quint32>(1, p + 30); // RLE8
    qToLittleEndian<quint32>(2, p + 46); // two colours
    p[54] = static_cast<uchar>(qBlue(fill));
    p[55] = static_cast<uchar>(qGreen(fill));
    p[56] = static_cast<uchar>(qRed(fill));
    p[58] = p[59] = p[60] = 0xff;
    out.append(static_cast<char>(runs));
    out.append('\1');
    return out;
}

void makeBad(Bad kind, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Bad::CutOff: {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fw::Picture::encodeBitmap(fixture::borderImage(175)).chopped(1000));
        break;
    }
    case Bad::EarlyRle: {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlyEndingRle(32, 24, fixture::borderColour(175), 5));
        break;
    }
    case Bad::TooLarge: {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlyEndingRle(9000, 9000, fixture::borderColour(175), 5));
        break;
    }
    case Bad::Fifo:
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        break;
    case Bad::LinkToZero:
        QCOMPARE(::symlink("/dev/zero", native.constData()), 0);
        break;
    case Bad::Sparse: {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        const int rc = ::ftruncate(fd, qint64(2) << 30);
        ::close(fd);
        QCOMPARE(rc, 0);
        break;
    }
    case Bad::Folder:
        QVERIFY(QDir().mkdir(path));
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Bad)

class TestBadBorders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { fixture::startBooth(); }
    void init() { fixture::errors().clear(); }
    void badFile_data();
    void badFile();
};

void TestBadBorders::badFile_data()
{
    QTest::addColumn<Bad>("kind");
    QTest::addColumn<QString>("message"); // %1: the file's full path; empty: it loads

    const QString notRegular = QStringLiteral("Cannot open file \"%1\". It is not a regular file.");
    QTest::newRow("pixel data cut off") << Bad::CutOff << QStringLiteral("Bitmap image is not valid.");
    QTest::newRow("run-length data ending early") << Bad::EarlyRle << QString();
    QTest::newRow("too many pixels") << Bad::TooLarge
                                     << QStringLiteral("Bitmap image is too large (9000 × 9000 pixels)");
    QTest::newRow("FIFO") << Bad::Fifo << notRegular;
    QTest::newRow("symbolic link to /dev/zero") << Bad::LinkToZero << notRegular;
    QTest::newRow("2 GiB sparse file") << Bad::Sparse << QStringLiteral("Cannot open file \"%1\". File too large.");
    QTest::newRow("folder") << Bad::Folder << QStringLiteral("Cannot open file \"%1\". Is a directory.");
}

void TestBadBorders::badFile()
{
    QFETCH(Bad, kind);
    QFETCH(QString, message);
    fixture::makeCatalogue(fixture::range(170, 176), QSize(64, 48));
    const QString path = fixture::borderFolder() + QStringLiteral("/175.bmp");
    QVERIFY(QFile::remove(path));
    makeBad(kind, path);
    if (QTest::currentTestFailed())
        return;

    frm_border->BorderIndex = 176;
    frm_border->LoadBorder();
    fixture::press(Frm_main->Btnleft); // onto 175, which exists
    QCOMPARE(frm_border->BorderIndex, 175);
    const fw::Picture shown = frm_border->Image_border->picture();
    if (message.isEmpty()) {
        QVERIFY(fixture::errors().isEmpty());
        // Five white pixels at the bottom left; everything the data never reached is palette entry 0.
        QCOMPARE(shown.image().size(), QSize(32, 24));
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb expected = y == 23 && x < 5 ? qRgb(255, 255, 255) : fixture::borderColour(175);
                QCOMPARE(shown.image().pixel(x, y), expected);
            }
        QCOMPARE(shown.transparentColor(), qRgb(255, 255, 255));
    } else {
        QCOMPARE(fixture::errors(), QStringList{message.arg(path)});
        QCOMPARE(shown.image().size(), QSize(64, 48));
        QCOMPARE(shown.image().pixel(2, 2), fixture::borderColour(176));
    }

    // The booth still answers: the next step loads the border below.
    fixture::errors().clear();
    fixture::press(Frm_main->Btnleft);
    QCOMPARE(frm_border->BorderIndex, 174);
    QVERIFY(fixture::errors().isEmpty());
    QCOMPARE(frm_border->Image_border->picture().image().pixel(2, 2), fixture::borderColour(174));
}

FIXTURE_MAIN(TestBadBorders)
#include "tst_badborders.moc"
