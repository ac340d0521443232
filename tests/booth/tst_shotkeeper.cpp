// The copy of every shot that --keep-shots makes: its names (date, time, a counter, never a file
// that is there), its content, and a folder that fails (full, read-only, gone) and works again:
// one error box per failure, the booth going on, and the waiting shots written once it works.
#include "booth/shotkeeper.h"
#include "shell/framework/widgets/errorreport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// A shot of noise, so that its PNG is about as large as a camera's.
QImage noisyShot(quint32 seed)
{
    QImage shot(240, 180, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < shot.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shot.scanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return shot;
}

const QDateTime kTaken(QDate(2024, 5, 1), QTime(14, 3, 22));

// A small tmpfs for one test, gone afterwards.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QString& where) : m_where(QFile::encodeName(where))
    {
        m_mounted = ::mount("tmpfs", m_where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_where.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    bool setReadOnly(bool on) const
    {
        const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (on ? MS_RDONLY : 0);
        return ::mount("tmpfs", m_where.constData(), "tmpfs", flags, "size=1m") == 0;
    }

private:
    QByteArray m_where;
    bool m_mounted = false;
};

// Fills the file system of `folder` up to `leave` bytes with the file `name`.
bool fill(const QString& folder, const QString& name, qint64 leave)
{
    QFile filler(folder + u'/' + name);
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    return filler.resize(qMax<qint64>(0, filler.size() - leave));
}

} // namespace

class TestShotKeeper : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keepsEveryShotUnderANewName();
    void folderFailsAndWorksAgain_data();
    void folderFailsAndWorksAgain();

private:
    QStringList m_boxes;
};

void TestShotKeeper::init()
{
    m_boxes.clear();
    fw::ErrorReport::setRecorder(
        [this](QMessageBox::Icon, const QString&, const QString& text) { m_boxes.append(text); });
}

void TestShotKeeper::cleanup()
{
    fw::ErrorReport::setRecorder({});
}

void TestShotKeeper::keepsEveryShotUnderANewName()
{
    QTemporaryDir folder;
    QDir dir(folder.path());
    // Names already taken: a file of the user's and a link that leads nowhere.
    QFile mine(dir.filePath(ShotKeeper::fileName(kTaken, 1)));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("the operator's own");
    mine.close();
    const QString nowhere = dir.filePath(QStringLiteral("nowhere.png"));
    QVERIFY(QFile::link(nowhere, dir.filePath(ShotKeeper::fileName(kTaken, 2))));

    {
        ShotKeeper keeper(folder.path());
        for (quint32 i = 1; i <= 3; ++i)
            keeper.keep(noisyShot(i), kTaken);
        keeper.keep(noisyShot(4), kTaken.addSecs(1));
    }
    QCOMPARE(ShotKeeper::fileName(kTaken, 3), QStringLiteral("shot_2024-05-01_14-03-22_003.png"));
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(QImage(dir.filePath(ShotKeeper::fileName(kTaken, i + 2))), noisyShot(quint32(i)));
    QCOMPARE(QImage(dir.filePath(ShotKeeper::fileName(kTaken.addSecs(1), 1))), noisyShot(4));
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("the operator's own"));
    QVERIFY2(!QFileInfo::exists(nowhere), "a shot was written through a link");
    QCOMPARE(m_boxes, QStringList());
}

void TestShotKeeper::folderFailsAndWorksAgain_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message"); // %1: the name of the first shot that failed
    QTest::newRow("full file system") << "full"
                                      << "Stream write error";
    QTest::newRow("read-only file system") << "read-only"
                                           << "Cannot create file \"%1\". Read-only file system";
    QTest::newRow("folder gone (a USB stick pulled) and back")
        << "gone"
        << "Cannot create file \"%1\". No such file or directory";
}

void TestShotKeeper::folderFailsAndWorksAgain()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);

    QTemporaryDir top;
    const QString folder = top.filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkdir(folder));
    std::unique_ptr<SmallFileSystem> fs;
    if (failure != QLatin1String("gone")) {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        fs = std::make_unique<SmallFileSystem>(folder);
        QVERIFY(fs->mounted());
    }
    const auto taken = [](int shot) { return kTaken.addSecs(shot); };
    const auto keptName = [&](int shot) { return folder + u'/' + ShotKeeper::fileName(taken(shot), 1); };

    ShotKeeper keeper(folder, 50);
    keeper.keep(noisyShot(1), taken(1));
    keeper.waitForWrites();
    QCOMPARE(QImage(keptName(1)), noisyShot(1));

    // The folder fails; two shots are taken meanwhile, and the booth goes on.
    if (failure == QLatin1String("full"))
        QVERIFY(fill(folder, QStringLiteral("filler"), 16 * 1024));
    else if (failure == QLatin1String("read-only"))
        QVERIFY(fs->setReadOnly(true));
    else
        QVERIFY(QDir(folder).removeRecursively());
    keeper.keep(noisyShot(2), taken(2));
    keeper.keep(noisyShot(3), taken(3));
    const QString box =
        message.arg(keptName(2)) +
        QStringLiteral("\nThe shots are not kept in %1 until it works again; the booth goes on.").arg(folder);
    QTRY_COMPARE(m_boxes, QStringList{box});
    // Tried again meanwhile, and still failing: no second box.
    keeper.keep(noisyShot(4), taken(4));
    keeper.waitForWrites();
    QCoreApplication::processEvents();
    QCOMPARE(m_boxes.size(), 1);

    // It works again: the shots that waited are written without a new shot, and so is the next one.
    if (failure == QLatin1String("full"))
        QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
    else if (failure == QLatin1String("read-only"))
        QVERIFY(fs->setReadOnly(false));
    else
        QVERIFY(QDir().mkdir(folder));
    for (int shot = 2; shot <= 4; ++shot)
        QTRY_COMPARE_WITH_TIMEOUT(QImage(keptName(shot)), noisyShot(quint32(shot)), 10000);
    keeper.keep(noisyShot(5), taken(5));
    keeper.waitForWrites();
    QCOMPARE(QImage(keptName(5)), noisyShot(5));
    QCOMPARE(m_boxes.size(), 1);
}

QTEST_MAIN(TestShotKeeper)

#include "tst_shotkeeper.moc"
