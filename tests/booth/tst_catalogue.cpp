// Stepping through the border catalogue: the fallback of one number, its errors, the direction,
// borders of other sizes, and the catalogue folder's name in UTF-8 or in GBK bytes.
#include "boothfixture.h"

#include "shell/framework/widgets/imagecontrol.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(QList<int>)

namespace {

// What the catalogue's name in GBK bytes (BB A8 B1 DF) names in the program folder.
enum class GbkEntry
{
    None,
    Folder,         // a folder holding the listed numbers
    NotAFolder,     // a regular file
    Sealed,         // a folder holding the listed numbers, with no permission to search it
    With175AFolder, // a folder holding the listed numbers and a folder named 175.bmp
};

// The border of number n in a catalogue under the GBK name: other colours than under the UTF-8 name,
// so that the picture shows which folder it came from.
constexpr int kGbkColours = 1000;

QByteArray gbkFolder()
{
    return QFile::encodeName(fixture::folder()) + "/\xBB\xA8\xB1\xDF";
}

// A folder with a plain name that the GBK-named entry is made in and moved out to, so that Qt's file
// functions, which cannot name it, can fill and remove it.
QString stagingFolder()
{
    return fixture::folder() + QStringLiteral("/gbk-staging");
}

void removeGbkEntry()
{
    ::chmod(gbkFolder().constData(), 0700);
    ::rename(gbkFolder().constData(), QFile::encodeName(stagingFolder()).constData());
    QDir(stagingFolder()).removeRecursively();
    QFile::remove(stagingFolder());
}

void makeGbkEntry(GbkEntry kind, const QList<int>& numbers)
{
    removeGbkEntry();
    if (kind == GbkEntry::None)
        return;
    if (kind == GbkEntry::NotAFolder) {
        QFile file(stagingFolder());
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir().mkpath(stagingFolder()));
        for (int n : numbers)
            fw::Picture(fixture::borderImage(n + kGbkColours))
                .saveToFile(stagingFolder() + QStringLiteral("/%1.bmp").arg(n));
        if (kind == GbkEntry::With175AFolder)
            QVERIFY(QDir().mkpath(stagingFolder() + QStringLiteral("/175.bmp")));
    }
    QCOMPARE(::rename(QFile::encodeName(stagingFolder()).constData(), gbkFolder().constData()), 0);
    if (kind == GbkEntry::Sealed)
        QCOMPARE(::chmod(gbkFolder().constData(), 0), 0);
}

} // namespace

Q_DECLARE_METATYPE(GbkEntry)

class TestCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { fixture::startBooth(); }
    void init() { fixture::errors().clear(); }
    void stepping_data();
    void stepping();
    void notABitmapKeepsThePicture();
    void direction_data();
    void direction();
    void otherSizesAreStretched_data();
    void otherSizesAreStretched();
    void folderName_data();
    void folderName();
    void cleanup() { removeGbkEntry(); }
};

void TestCatalogue::stepping_data()
{
    QTest::addColumn<QList<int>>("catalogue");
    QTest::addColumn<int>("start");           // 0: as at creation (176)
    QTest::addColumn<QString>("steps");       // R forward, L backward
    QTest::addColumn<QList<int>>("indexes");  // BorderIndex after the start, then after each step
    QTest::addColumn<QList<int>>("errorFor"); // number of the file reported missing (0: none); -99 none
    QTest::addColumn<QList<int>>("shown");    // border shown after the start and each step (-1: sample)

    const QList<int> full = fixture::range(1, 176);
    QList<int> gap = fixture::range(1, 100);
    gap << fixture::range(102, 176);
    const int none = -99;

    QTest::newRow("full: forward stays on 176")
        << full << 0 << "RRLL" << QList<int>{176, 176, 176, 175, 174} << QList<int>{none, none, none, none, none}
        << QList<int>{176, 176, 176, 175, 174};
    QTest::newRow("full: backward to 1 and stays")
        << full << 3 << "LLLL" << QList<int>{3, 2, 1, 1, 1} << QList<int>{none, none, none, none, none}
        << QList<int>{3, 2, 1, 1, 1};
    QTest::newRow("1..170: two numbers a step until the catalogue")
        << fixture::range(1, 170) << 0 << "RLLLL" << QList<int>{175, 175, 173, 171, 170, 169}
        << QList<int>{175, 175, 173, 171, none, none} << QList<int>{-1, -1, -1, -1, 170, 169};
    QTest::newRow("1..171: the fallback reaches the catalogue silently")
        << fixture::range(1, 171) << 0 << "LLL" << QList<int>{175, 173, 171, 170} << QList<int>{175, 173, none, none}
        << QList<int>{-1, -1, 171, 170};
    QTest::newRow("number 1 missing: 0, -1, -2 with an error each")
        << fixture::range(2, 176) << 2 << "LLL" << QList<int>{2, 0, -1, -2} << QList<int>{none, 0, -1, -2}
        << QList<int>{2, 2, 2, 2};
    QTest::newRow("gap above 100: forward stays on 100")
        << gap << 100 << "RR" << QList<int>{100, 100, 100} << QList<int>{none, none, none} << QList<int>{100, 100, 100};
    QTest::newRow("gap below 102: backward shows 100")
        << gap << 102 << "LL" << QList<int>{102, 100, 99} << QList<int>{none, none, none} << QList<int>{102, 100, 99};
}

void TestCatalogue::stepping()
{
    QFETCH(QList<int>, catalogue);
    QFETCH(int, start);
    QFETCH(QString, steps);
    QFETCH(QList<int>, indexes);
    QFETCH(QList<int>, errorFor);
    QFETCH(QList<int>, shown);
    fixture::makeCatalogue(catalogue);
    // Back to the design-time sample border, then start as the overlay's creation does.
    frm_border->Image_border->setPicture(fw::artPicture(QStringLiteral("sample_border.png")));
    const QRgb sample = frm_border->Image_border->picture().image().pixel(2, 2);

    auto check = [&](int i) {
        const QStringList seen = fixture::errors();
        fixture::errors().clear();
        QCOMPARE(frm_border->BorderIndex, indexes[i]);
        const QStringList expected = errorFor[i] == -99 ? QStringList() : QStringList{fixture::cannotOpen(errorFor[i])};
        QCOMPARE(seen, expected);
        const QImage picture = frm_border->Image_border->picture().image();
        QCOMPARE(picture.pixel(2, 2), shown[i] == -1 ? sample : fixture::borderColour(shown[i]));
        if (shown[i] != -1) // a loaded border's white is its transparent colour
            QCOMPARE(frm_border->Image_border->picture().transparentColor(), qRgb(255, 255, 255));
    };

    if (start == 0) {
        QMetaObject::invokeMethod(
            frm_border, [] { frm_border->FormCreate(); }, Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(
            frm_border,
            [start] {
                frm_border->BorderIndex = start;
                frm_border->LoadBorder();
            },
            Qt::QueuedConnection);
    }
    QCoreApplication::processEvents();
    check(0);
    if (QTest::currentTestFailed())
        return;
    for (int i = 0; i < steps.size(); ++i) {
        fixture::press(steps[i] == u'R' ? Frm_main->Btnright : Frm_main->Btnleft);
        check(i + 1);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestCatalogue::notABitmapKeepsThePicture()
{
    fixture::makeCatalogue(fixture::range(170, 176));
    QFile bad(fixture::borderFolder() + QStringLiteral("/175.bmp"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a bitmap at all");
    bad.close();
    frm_border->BorderIndex = 176;
    frm_border->LoadBorder();
    fixture::press(Frm_main->Btnleft);
    QCOMPARE(fixture::errors(), QStringList{QStringLiteral("Bitmap image is not valid.")});
    QCOMPARE(frm_border->BorderIndex, 175);
    QCOMPARE(frm_border->Image_border->picture().image().pixel(2, 2), fixture::borderColour(176));
}

void TestCatalogue::direction_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("direction");
    QTest::newRow("none") << "" << 0;
    QTest::newRow("forward") << "R" << 0;
    QTest::newRow("forward, forward, backward") << "RRL" << 1;
    QTest::newRow("then forward again") << "RRLR" << 0;
    QTest::newRow("backward twice") << "LL" << 1;
}

void TestCatalogue::direction()
{
    QFETCH(QString, steps);
    QFETCH(int, direction);
    fixture::makeCatalogue(fixture::range(1, 176));
    Frm_main->Direction = 0;
    frm_border->BorderIndex = 100;
    for (QChar step : steps)
        fixture::press(step == u'R' ? Frm_main->Btnright : Frm_main->Btnleft);
    QCOMPARE(Frm_main->Direction, direction);
    QVERIFY(fixture::errors().isEmpty());
}

void TestCatalogue::otherSizesAreStretched_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("smaller") << QSize(120, 90);
    QTest::newRow("larger") << QSize(640, 480);
    QTest::newRow("other proportions") << QSize(300, 300);
}

void TestCatalogue::otherSizesAreStretched()
{
    QFETCH(QSize, size);
    fixture::makeCatalogue({176}, size);
    frm_border->FormCreate();
    QCOMPARE(frm_border->Image_border->picture().image().size(), size);
    // On screen the border fills the 240 × 180 image: the window's white is the middle two thirds.
    const QImage shown = frm_border->grab(QRect(0, 0, 240, 180)).toImage();
    QCOMPARE(shown.pixel(10, 10), fixture::borderColour(176));
    QCOMPARE(shown.pixel(120, 90), qRgb(255, 255, 255));
    QCOMPARE(shown.pixel(230, 170), fixture::borderColour(176));
    QCOMPARE(shown.pixel(45, 35), qRgb(255, 255, 255));
    QCOMPARE(shown.pixel(35, 25), fixture::borderColour(176));
}

void TestCatalogue::folderName_data()
{
    QTest::addColumn<QList<int>>("utf8");   // the numbers under the UTF-8 name; none: no such folder
    QTest::addColumn<GbkEntry>("gbk");      // what the GBK name names
    QTest::addColumn<QList<int>>("gbkHas"); // the numbers in a folder under the GBK name
    QTest::addColumn<int>("index");         // BorderIndex after loading from 176
    QTest::addColumn<QString>("error");     // the message, %1 the UTF-8 folder; empty: none
    QTest::addColumn<int>("shown");         // the border shown (its colour's number), -1: the sample

    const QList<int> none;
    const QString missing175 = QStringLiteral("Cannot open file \"%1/175.bmp\". No such file or directory.");
    const int gbk = kGbkColours;
    QTest::newRow("GBK name only") << none << GbkEntry::Folder << fixture::range(170, 176) << 176 << QString()
                                   << 176 + gbk;
    QTest::newRow("GBK name only: the fallback finds 175")
        << none << GbkEntry::Folder << fixture::range(170, 175) << 175 << QString() << 175 + gbk;
    QTest::newRow("both names: the UTF-8 folder wins, though only the other has 176")
        << fixture::range(170, 175) << GbkEntry::Folder << fixture::range(170, 176) << 175 << QString() << 175;
    QTest::newRow("neither name") << none << GbkEntry::None << none << 175 << missing175 << -1;
    QTest::newRow("GBK folder empty") << none << GbkEntry::Folder << none << 175 << missing175 << -1;
    QTest::newRow("GBK name is a file") << none << GbkEntry::NotAFolder << none << 175 << missing175 << -1;
    QTest::newRow("GBK folder cannot be searched")
        << none << GbkEntry::Sealed << fixture::range(170, 176) << 175 << missing175 << -1;
    QTest::newRow("GBK folder: an error names the file under the UTF-8 name")
        << none << GbkEntry::With175AFolder << fixture::range(170, 174) << 175
        << QStringLiteral("Cannot open file \"%1/175.bmp\". Is a directory.") << -1;
}

void TestCatalogue::folderName()
{
    QFETCH(QList<int>, utf8);
    QFETCH(GbkEntry, gbk);
    QFETCH(QList<int>, gbkHas);
    QFETCH(int, index);
    QFETCH(QString, error);
    QFETCH(int, shown);
    if (gbk == GbkEntry::Sealed && ::geteuid() == 0)
        QSKIP("every folder may be searched by root");
    if (utf8.isEmpty())
        QVERIFY(QDir(fixture::borderFolder()).removeRecursively());
    else
        fixture::makeCatalogue(utf8);
    makeGbkEntry(gbk, gbkHas);
    if (QTest::currentTestFailed())
        return;
    frm_border->Image_border->setPicture(fw::artPicture(QStringLiteral("sample_border.png")));
    const QRgb sample = frm_border->Image_border->picture().image().pixel(2, 2);

    // Through the event loop, so that an error goes to the error box as at creation.
    QMetaObject::invokeMethod(
        frm_border, [] { frm_border->FormCreate(); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QCOMPARE(fixture::errors(), error.isEmpty() ? QStringList() : QStringList{error.arg(fixture::borderFolder())});
    QCOMPARE(frm_border->BorderIndex, index);
    QCOMPARE(frm_border->Image_border->picture().image().pixel(2, 2),
             shown == -1 ? sample : fixture::borderColour(shown));

    // A border from the GBK-named folder: the step back loads the next one from there as well.
    if (shown > kGbkColours) {
        fixture::press(Frm_main->Btnleft);
        QCOMPARE(fixture::errors(), QStringList());
        QCOMPARE(frm_border->BorderIndex, index - 1);
        QCOMPARE(frm_border->Image_border->picture().image().pixel(2, 2), fixture::borderColour(shown - 1));
    }
}

FIXTURE_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
