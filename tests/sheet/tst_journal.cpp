// The sheet's journal on its own: what it writes for the shots, what a normal close leaves, and
// what it makes of a journal cut off at every byte of its last shot, damaged, foreign, of another
// version or another user, or standing where no folder of the user's alone is.
#include "sheet/sheetjournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("framebooth-test.journal");

// A shot that tells itself apart: a colour of its own and a mark where its number says.
QImage shotPicture(int n)
{
    // The number must stay below 180 for the mark to lie inside the picture. Number 9 gives 360 %
    // 256 = 104 for red, 99 for green and 137 for blue. PNG loses nothing, so a picture read back
    // can be compared exactly.
    QImage picture(240, 180, QImage::Format_RGB32);
    picture.fill(qRgb(40 * n % 256, 90 + n, 200 - 7 * n));
    picture.setPixel(n, n, qRgb(255, 255, 255));
    return picture;
}

// The state that goes with a shot follows from its slot: shot(1, 2) has cursor 2, counter "第3 张"
// and picture 2. The picture is given in its encoded form and the last field stays empty.
journal::Shot shot(int slot, int n)
{
    return {slot, slot + 1, true, QStringLiteral("第%1 张").arg(slot + 2), journal::encodePng(shotPicture(n)), {}};
}

// A journal of three shots into slots 0, 1 and 2, and where its last entry starts.
struct Fixture
{
    QByteArray file;
    // Counted from the start of the file; together with lastEntrySize it gives the file's full
    // size.
    qsizetype lastEntry = 0;
    qsizetype lastEntrySize = 0;
};

// Slot i holds picture i + 1. The bytes must come out the same on each call, because
// cutLastShot_data() takes its offsets from one fixture and cutLastShot() applies them to another.
Fixture threeShots()
{
    const QList<QByteArray> entries{journal::encodeEntry(shot(0, 1)), journal::encodeEntry(shot(1, 2)),
                                    journal::encodeEntry(shot(2, 3))};
    Fixture fixture;
    fixture.file = journal::encodeFile(entries);
    fixture.lastEntrySize = entries.last().size();
    // Reckoned from the end, so the length of the file's header is not needed here.
    fixture.lastEntry = fixture.file.size() - fixture.lastEntrySize;
    return fixture;
}

// The part of an entry that a cut `at` bytes into it falls in.
QString partOf(qsizetype at, qsizetype entrySize, qsizetype pngSize)
{
    // An entry is a marker of 4 bytes, a length of 4, the fields, the picture and a checksum of
    // 32. With an entry of 1000 bytes and a picture of 900, the fields take bytes 8 to 67, the
    // picture 68 to 967 and the checksum 968 to 999. The result serves only to name the rows.
    if (at < 4)
        return QStringLiteral("marker");
    if (at < 8)
        return QStringLiteral("length");
    if (at < entrySize - 32 - pngSize)
        return QStringLiteral("fields");
    if (at < entrySize - 32)
        return QStringLiteral("picture");
    return QStringLiteral("checksum");
}

// WriteOnly on its own empties a file that exists. The file is closed on return, so a journal
// opened next sees all the data.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Keeps the permission bits and drops the file type, so a folder's 040700 becomes 0700. A missing
// path gives 0, which fails a comparison with 0700. stat() follows links.
mode_t modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// Each test function, and each row of one, gets a fresh temporary folder from init(). The
// journal's own folder inside it does not exist yet: a test either makes it, puts something else
// in its place or leaves that to the journal.
class TestJournal : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void recordsEveryShotAndForgets();
    void goesOnFromWhatItRestored();
    void cutLastShot_data();
    void cutLastShot();
    void unusable_data();
    void unusable();

private:
    // A folder below the temporary one, so that it can be missing, be a link or be a file without
    // touching m_state.
    QString folder() const { return m_state->filePath(QStringLiteral("framebooth")); }
    QString journalPath() const { return folder() + u'/' + kName; }

    // Held by pointer so that init() can put a new folder in place; the old one is then removed
    // with its contents.
    std::unique_ptr<QTemporaryDir> m_state;
};

void TestJournal::init()
{
    m_state = std::make_unique<QTemporaryDir>();
    QVERIFY(m_state->isValid());
}

void TestJournal::recordsEveryShotAndForgets()
{
    // With no folder there is nothing to restore: the message stays empty and the disk untouched.
    SheetJournal journal(folder(), kName);
    QVERIFY(journal.restore().message.isEmpty());
    QVERIFY2(!QFileInfo::exists(folder()), "the journal made its folder before the first shot");

    // Slot 0, slot 1, then slot 0 again (a guest picked it): the file holds the latest shot of each
    // filled slot, in the order they were taken, and the last one carries the state after it.
    journal.record(0, 1, true, QStringLiteral("第2 张"), shotPicture(1));
    journal.record(1, 2, true, QStringLiteral("第3 张"), shotPicture(2));
    journal.record(0, 1, true, QStringLiteral("第2 张"), shotPicture(3));
    // The file is read straight from the disk below, so the writes have to be done first.
    journal.waitForWrites();
    QCOMPARE(modeOf(folder()), mode_t(0700));
    QFile file(journalPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const journal::Contents contents = journal::decodeFile(file.readAll());
    QCOMPARE(contents.status, journal::Contents::Status::Whole);
    // Three shots were recorded but two slots are filled: picture 1 gave way to picture 3.
    QCOMPARE(contents.shots.size(), 2);
    // Slot 1 now comes first, because the second shot into slot 0 went to the end.
    QCOMPARE(contents.shots[0].slot, 1);
    QCOMPARE(contents.shots[0].picture, shotPicture(2));
    QCOMPARE(contents.shots[1].slot, 0);
    QCOMPARE(contents.shots[1].cursor, 1);
    QCOMPARE(contents.shots[1].counter, QStringLiteral("第2 张"));
    QVERIFY(contents.shots[1].saveVisible);
    QCOMPARE(contents.shots[1].picture, shotPicture(3));

    // Has to remove the folder as well as the file.
    journal.forget();
    QVERIFY(!QFileInfo::exists(journalPath()));
    QVERIFY2(!QFileInfo::exists(folder()), "a normal close left the journal's folder");
}

void TestJournal::goesOnFromWhatItRestored()
{
    QVERIFY(QDir().mkpath(folder()));
    // mkpath() leaves the mode to the umask, so it is set to 0700 outright.
    QVERIFY(QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(writeFile(journalPath(), threeShots().file));
    {
        // This journal ends with its scope, with neither waitForWrites() nor forget(). The checks
        // below hold only if the write of picture 9 is finished by the time the destructor
        // returns.
        SheetJournal journal(folder(), kName);
        const SheetJournal::Restored restored = journal.restore();
        QCOMPARE(restored.shots.size(), 3);
        journal.record(1, 2, true, QStringLiteral("第3 张"), shotPicture(9));
    }
    // A journal that goes out of use without a close keeps what it had and the new shot.
    SheetJournal again(folder(), kName);
    const SheetJournal::Restored restored = again.restore();
    // Still three, as picture 9 replaced the earlier shot of slot 1. It also moved to the end,
    // which gives the order 0, 2, 1.
    QCOMPARE(restored.shots.size(), 3);
    QCOMPARE(restored.shots[0].slot, 0);
    QCOMPARE(restored.shots[1].slot, 2);
    QCOMPARE(restored.shots[2].slot, 1);
    QCOMPARE(restored.shots[2].picture, shotPicture(9));
    QCOMPARE(restored.message, QStringLiteral("framebooth: the booth was not closed last time; its photo sheet is "
                                              "restored from %1 (3 shots)")
                                   .arg(journalPath()));
}

void TestJournal::cutLastShot_data()
{
    QTest::addColumn<int>("at"); // bytes of the last entry that are left

    // Every byte offset of the last entry, each a row named by the part the cut falls in.
    const Fixture fixture = threeShots();
    // The third shot carries picture 3, so its encoded size is the one partOf() needs.
    const qsizetype pngSize = journal::encodePng(shotPicture(3)).size();
    // Runs from 0, where the file ends right after the second entry, to one byte short of the
    // whole. The full size is left out, since nothing would be cut then.
    for (qsizetype at = 0; at < fixture.lastEntrySize; ++at)
        QTest::addRow("cut %d bytes into the last shot (%s)", int(at),
                      qPrintable(partOf(at, fixture.lastEntrySize, pngSize)))
            << int(at);
}

void TestJournal::cutLastShot()
{
    QFETCH(int, at);
    const Fixture fixture = threeShots();
    QVERIFY(QDir().mkpath(folder()));
    // Keeps the header, the first two entries and `at` bytes of the third.
    QVERIFY(writeFile(journalPath(), fixture.file.left(fixture.lastEntry + at)));

    SheetJournal journal(folder(), kName);
    const SheetJournal::Restored restored = journal.restore();
    // The two whole shots come back as they were, and the state after the second of them.
    QCOMPARE(restored.shots.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(restored.shots[i].slot, i);
        QCOMPARE(restored.shots[i].picture, shotPicture(i + 1));
    }
    // The state of shot(1, 2). The lost third shot would have given cursor 3 and "第4 张", so this
    // shows that none of its fields came through.
    QCOMPARE(restored.shots.last().cursor, 2);
    QCOMPARE(restored.shots.last().counter, QStringLiteral("第3 张"));
    // A cut at 0 leaves no trace of a third entry, so nothing is reported as skipped. From a
    // single stray byte on, the note has to appear.
    const QString skipped =
        at == 0 ? QString() : QStringLiteral("; the cut-off or damaged rest of the journal is skipped");
    QCOMPARE(restored.message, QStringLiteral("framebooth: the booth was not closed last time; its photo sheet is "
                                              "restored from %1 (2 shots%2)")
                                   .arg(journalPath(), skipped));
}

// Qt Test calls this before init(), so the paths of the coming test are not known yet. The
// messages therefore carry placeholders, which unusable() fills in.
void TestJournal::unusable_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("shots");       // restored
    QTest::addColumn<QString>("message"); // %1: the journal, %2: its folder, %3: the reason of the reader
    QTest::addColumn<bool>("journalOff"); // later shots are not written there

    // Filled by a two-part arg(), which replaces both placeholders in one pass: %1 is put back as
    // itself for later and %2 becomes the reason. A %3 inside the reason stays as it is.
    const QString ignored = QStringLiteral("framebooth: the journal %1 %2; it is ignored");
    // Here %1 is the reason. A single arg() fills the lowest number and leaves %2, the folder, for
    // unusable().
    const QString folderRefused = QStringLiteral(
        "framebooth: the journal folder %2 cannot be used (%1); the photo sheet is not kept over a crash");
    QTest::newRow("empty file") << "empty" << 0 << ignored.arg("%1", "is not a journal of this booth") << false;
    QTest::newRow("another program's file")
        << "foreign" << 0 << ignored.arg("%1", "is not a journal of this booth") << false;
    QTest::newRow("another version") << "version 7" << 0
                                     << ignored.arg("%1", "was written by another version of the booth (format 7)")
                                     << false;
    QTest::newRow("header only, no whole shot")
        << "header" << 0 << "framebooth: the journal %1 holds no whole shot; the photo sheet starts empty" << false;
    // Two shots are expected, so reading has to go on past the damaged entry and still find the
    // third.
    QTest::newRow("the middle shot damaged")
        << "damaged middle" << 2
        << "framebooth: the booth was not closed last time; its photo sheet is restored from %1 (2 shots; the "
           "cut-off or damaged rest of the journal is skipped)"
        << false;
    // Here the damaged entry is the last, and the two before it are kept.
    QTest::newRow("a length past the end") << "huge length" << 2
                                           << "framebooth: the booth was not closed last time; its photo sheet is "
                                              "restored from %1 (2 shots; the cut-off or damaged rest of the journal "
                                              "is skipped)"
                                           << false;
    // The later shot must not replace this file, unlike the other regular files that are ignored.
    QTest::newRow("unreadable") << "unreadable" << 0 << ignored.arg("%1", "cannot be read (%3)") << true;
    QTest::newRow("a folder in its place") << "folder" << 0 << ignored.arg("%1", "is not a regular file") << false;
    QTest::newRow("another user's file") << "other user's file" << 0 << ignored.arg("%1", "belongs to another user")
                                         << false;
    QTest::newRow("journal folder is a FIFO") << "folder fifo" << 0 << folderRefused.arg("it is not a folder") << true;
    QTest::newRow("journal folder is a file") << "folder file" << 0 << folderRefused.arg("it is not a folder") << true;
    QTest::newRow("journal folder that others may write")
        << "folder 0777" << 0 << folderRefused.arg("others may write to it") << true;
    QTest::newRow("journal folder is a link to another user's folder")
        << "folder link" << 0 << folderRefused.arg("it belongs to another user") << true;
}

// Builds what the row names in the journal's place, restores from it, compares the count and the
// message, then records one more shot to see whether it reaches the disk.
void TestJournal::unusable()
{
    QFETCH(QString, fixture);
    QFETCH(int, shots);
    QFETCH(QString, message);
    QFETCH(bool, journalOff);

    const QByteArray folderNative = QFile::encodeName(folder());
    QTemporaryDir others;
    // No single run covers all rows: the unreadable file needs an ordinary user, the two rows
    // about another user need root.
    const bool root = ::geteuid() == 0;
    if (fixture == QLatin1String("folder fifo")) {
        // Opening a FIFO for reading waits for a writer, so a journal that simply opened it would
        // hang the test.
        QCOMPARE(::mkfifo(folderNative.constData(), 0600), 0);
    } else if (fixture == QLatin1String("folder file")) {
        QVERIFY(writeFile(folder(), "not a folder"));
    } else if (fixture == QLatin1String("folder 0777")) {
        QCOMPARE(::mkdir(folderNative.constData(), 0700), 0);
        // The mode given to mkdir() is cut by the umask, 0777 to 0755 with the usual 022; chmod()
        // is not.
        QCOMPARE(::chmod(folderNative.constData(), 0777), 0);
    } else if (fixture == QLatin1String("folder link")) {
        if (!root)
            QSKIP("a folder of another user is made only as root");
        // The link is root's own but the folder behind it is not, so the owner has to be taken
        // from the target.
        QCOMPARE(::chown(QFile::encodeName(others.path()).constData(), 65534, 65534), 0);
        QVERIFY(QFile::link(others.path(), folder()));
    } else {
        // From here on the folder itself is in order, and only what stands at the journal's path
        // differs.
        QCOMPARE(::mkdir(folderNative.constData(), 0700), 0);
        const Fixture three = threeShots();
        QByteArray data;
        if (fixture == QLatin1String("empty")) {
            data.clear();
        } else if (fixture == QLatin1String("foreign")) {
            data = QByteArrayLiteral("\x89PNG\r\n\x1a\n, a picture and not a journal");
        } else if (fixture == QLatin1String("version 7")) {
            data = three.file;
            // The last byte of the 12-byte header, where the format number ends; the expected
            // message names format 7.
            data[11] = 7;
        } else if (fixture == QLatin1String("header")) {
            data = journal::encodeFile({});
        } else if (fixture == QLatin1String("damaged middle")) {
            // One byte of the second shot's picture changed: its checksum no longer holds.
            data = three.file;
            // The second entry starts after the header's 12 bytes and the first entry. The XOR
            // below changes the byte whatever its value is.
            const qsizetype second = 12 + journal::encodeEntry(shot(0, 1)).size();
            data[second + 60] = char(data[second + 60] ^ 0x40);
        } else if (fixture == QLatin1String("huge length")) {
            data = three.file;
            // The marker takes bytes 0 to 3 of the entry, so this is the first byte of its length.
            data[three.lastEntry + 4] = char(0x7F);
        } else {
            // For the rows where the contents are whole and the file's mode, owner or kind is at
            // fault.
            data = three.file;
        }
        if (fixture == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(journalPath()));
        } else {
            QVERIFY(writeFile(journalPath(), data));
        }
        if (fixture == QLatin1String("unreadable")) {
            if (root)
                QSKIP("root reads any file");
            // Done after the file is written, since without any permission it could not be opened
            // for that.
            QCOMPARE(::chmod(QFile::encodeName(journalPath()).constData(), 0), 0);
        }
        if (fixture == QLatin1String("other user's file")) {
            if (!root)
                QSKIP("a file of another user is made only as root");
            QCOMPARE(::chown(QFile::encodeName(journalPath()).constData(), 65534, 65534), 0);
        }
    }
    // Only the unreadable row has a %3 to be replaced by this; in the others it goes unused.
    const QString reason = QStringLiteral("Cannot open file \"%1\". Permission denied").arg(journalPath());

    SheetJournal journal(folder(), kName);
    const SheetJournal::Restored restored = journal.restore();
    QCOMPARE(restored.shots.size(), shots);
    // replace() does nothing where a placeholder is missing, so one chain serves all the rows.
    QCOMPARE(restored.message, QString(message)
                                   .replace(QLatin1String("%1"), journalPath())
                                   .replace(QLatin1String("%2"), folder())
                                   .replace(QLatin1String("%3"), reason));

    // A journal that was ignored is replaced by the next shot; a folder that was refused is left alone.
    journal.record(4, 5, true, QStringLiteral("第6 张"), shotPicture(5));
    // Without the wait, a write still under way could pass for one that was refused.
    journal.waitForWrites();
    // A shot written through the link would end up in the other user's folder, so that is where to
    // look.
    const QString target = fixture == QLatin1String("folder link") ? others.filePath(kName) : journalPath();
    QFile file(target);
    // A file that is merely there is not enough: it has to open and hold at least one whole shot.
    const bool written = QFileInfo(target).isFile() && file.open(QIODevice::ReadOnly) &&
                         !journal::decodeFile(file.readAll()).shots.isEmpty();
    // The row's journalOff is not looked at here. The folder is the user's own, yet the directory
    // at the journal's path has to stay.
    if (fixture == QLatin1String("folder"))
        QVERIFY2(!written, "a folder in the journal's place was replaced");
    else
        QCOMPARE(written, !journalOff);
}

// QImage and the PNG code work without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestJournal)

#include "tst_journal.moc"
