// Bitmap files and their error texts, the error report's texts, and the program folder; the
// writer and the files of other users: owners kept, links followed as the kernel would, and the
// leftovers of a killed writer told from the user's files.
#include "shell/framework/files/error.h"
#include "shell/framework/files/filewriter.h"
#include "shell/framework/widgets/application.h"
#include "shell/framework/widgets/errorreport.h"
#include "shell/framework/widgets/picture.h"
#include "shell/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Red is x and green is y; with at most 239 and 179 neither wraps in a byte, so no two pixels are
// alike and a shifted, flipped or channel-swapped picture compares unequal.
QImage sampleImage()
{
    QImage image(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, (x * y) & 0xff));
    return image;
}

// QVERIFY in a helper returns from the helper alone: the test is marked as failed, but its caller
// runs on. Existing content is truncated, and the bytes reach the disk when `f` closes at the end
// of the scope.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Turns a thrown fw::Error into its text so that a test can compare it; an empty string stands for
// success. Exceptions of other types pass through to QtTest.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const fw::Error& e) {
        return e.message();
    }
    return QString();
}

// Uses lstat so that a symbolic link is reported itself, not its target; protectedLinks relies on
// that to see that the link is still a link. The struct starts zeroed, so a failed lookup matches
// none of the owners or types expected here.
struct stat statusOf(const QString& path)
{
    struct stat st
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Changes the link itself, where chown would change the file behind it. On an ordinary file it can
// clear the set-user-ID bit, so set the mode afterwards.
bool chownPath(const QString& path, uid_t uid, gid_t gid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

// Sets the mode exactly, as the umask does not apply to chmod. Unlike chownPath it follows links,
// so give it real files and folders.
bool chmodPath(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Users and groups that exist on no system here, for files of others.
constexpr uid_t kOwner = 4321;
// Differs from kOwner so that a writer that mixed up user and group would fail the comparison.
constexpr gid_t kOwnerGroup = 4322;
// Neither the folder's owner nor root, which runs the save: the one owner whose links
// protectedLinks_data expects to be refused.
constexpr uid_t kStranger = 5555;
// writeAs uses this number as the primary group too, so files that do not keep their group are
// expected with group 6000.
constexpr uid_t kWriter = 6000;

// Runs the writer as `uid` with the supplementary `groups`, in a child process, and gives its
// error text (empty: written).
QString writeAs(uid_t uid, const std::vector<gid_t>& groups, const QString& path, const QByteArray& data)
{
    // Carries the error text from the child to the parent, since memory written after the fork is
    // not shared.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return QStringLiteral("no pipe");
    // A child is needed because setuid by root cannot be undone, and the test process must stay
    // root for the following rows. The child leaves by _exit, so no destructors run there; a
    // normal exit could delete the shared temporary folder under the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        QByteArray error;
        // The order matters: setgroups and setgid need root's rights, which setuid gives up, so
        // setuid comes last. setgroups also drops root's own supplementary groups, which would
        // otherwise blur the group rows.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            error = "cannot become the writer";
        else
            error = errorOf([&] { fw::writeFileReplacing(path, data); }).toUtf8();
        if (::write(pipeFds[1], error.constData(), error.size()) != error.size())
            ::_exit(2);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray error;
    char buffer[512];
    // Ends when read returns 0, which needs all write ends closed: the parent has closed its copy
    // above, and the child's goes when it exits. Without the parent's close this loop would wait
    // for ever.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        error.append(buffer, n);
    ::close(pipeFds[0]);
    // Waiting comes after reading, so a child with a long text cannot block on a full pipe while
    // the parent waits for it. It also reaps the child.
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(error);
}

// Sets fs.protected_symlinks for one test and puts the old value back.
class LinkProtection
{
public:
    // The new value is written only if the old one could be read, so the destructor has something
    // to put back whenever m_set is true. Where the file does not exist, m_old stays empty and
    // nothing is written.
    explicit LinkProtection(bool on) : m_old(read()) { m_set = !m_old.isEmpty() && write(on ? "1" : "0"); }
    ~LinkProtection()
    {
        if (m_set)
            write(m_old);
    }
    // A copy would put the old value back a second time, perhaps while another guard is in force.
    LinkProtection(const LinkProtection&) = delete;
    LinkProtection& operator=(const LinkProtection&) = delete;
    bool isSet() const { return m_set; }

private:
    static constexpr const char* kPath = "/proc/sys/fs/protected_symlinks";
    // The kernel's text ends in a newline, which trimmed() removes: "1\n" becomes "1".
    static QByteArray read()
    {
        QFile f(QString::fromLatin1(kPath));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    }
    // QFile buffers, so write() can report success before the kernel has seen the value; flush()
    // brings out a refusal.
    static bool write(const QByteArray& value)
    {
        QFile f(QString::fromLatin1(kPath));
        return f.open(QIODevice::WriteOnly) && f.write(value) == value.size() && f.flush();
    }

    QByteArray m_old;
    bool m_set = false;
};

} // namespace

// QtTest calls a slot once for each row that its `_data` partner adds, and a failed QCOMPARE or
// QVERIFY returns from the slot at once. Anything to be undone must therefore hang on a scope
// object or be undone before the first check.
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
    void othersFiles_data();
    void othersFiles();
    void protectedLinks_data();
    void protectedLinks();
    void leftovers_data();
    void leftovers();
    void transparentColour();
    void fullStopRule_data();
    void fullStopRule();
    void captionRule_data();
    void captionRule();
    void programFolder();

private:
    // One folder serves all tests and is deleted with the object, so tests that plant files put
    // the row's tag in the name to keep rows apart. QTemporaryDir creates it for its owner only,
    // which is why the tests with other users open it to 0755.
    QTemporaryDir m_dir;
};

void TestFiles::loadErrors_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("expected");   // %1 is the full path

    QByteArray random(4096, '\0');
    // A fixed formula, so that a failure can be repeated. The first byte is 13 % 251 = 13, not
    // 'B', so the data cannot pass for a bitmap.
    for (int i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>((i * 7919 + 13) % 251);
    const QByteArray valid = fw::Picture::encodeBitmap(sampleImage());

    QTest::newRow("missing file") << QByteArray()
                                  << QStringLiteral("Cannot open file \"%1\". No such file or directory");
    QTest::newRow("random bytes") << random << QStringLiteral("Bitmap image is not valid");
    // Twenty bytes hold the 14-byte file header and only the first 6 of the 40 bytes of info
    // header, so the signature is right but the sizes are cut off.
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
    // Just the "missing file" row has a %1. For the others arg() returns the text unchanged and Qt
    // logs a warning about the missing place marker, which is harmless here.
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
    // saveErrors creates plain.txt as an ordinary file, so the kernel answers ENOTDIR here instead
    // of ENOENT.
    QTest::newRow("folder is a file") << fileAsDir
                                      << QStringLiteral("Cannot create file \"%1\". Not a directory").arg(fileAsDir);
    // /dev/full can be opened, but writing to it fails with ENOSPC, so this row gets past the
    // "Cannot create file" errors and reaches the write error.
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
    // 54 bytes of headers and 180 rows of 720 bytes make 129654. As 720 is divisible by four, no
    // row needs padding; bitmapBytes covers the padded case.
    QCOMPARE(bytes.size(), 54 + 240 * 3 * 180);
    fw::Picture loaded;
    loaded.loadFromFile(path);
    QCOMPARE(loaded.image(), sampleImage());
}

void TestFiles::bitmapBytes_data()
{
    // A picture five pixels wide, so that each row needs padding, with every pixel its own colour.
    QImage image(5, 3, QImage::Format_RGB32);
    // Red runs from 0x00 to 0x42, green from 0x40 to 0x60 and blue from 0x80 to 0x84, so a wrong
    // byte order or row order shows in the bytes. A row has 15 bytes of colour and one of padding.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(0x10 * x + y, 0x40 + 0x10 * y, 0x80 + x));
    // Only the middle row gets alpha 0x40, with its colours kept. The expected bytes are the same
    // as for the opaque picture, so the encoder must drop alpha and not blend with it.
    QImage translucent = image.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < translucent.width(); ++x)
        translucent.setPixel(x, 1, (translucent.pixel(x, 1) & 0xffffffu) | 0x40000000u);
    // 300 dots per inch / 0.0254 m is about 11811 per metre. The encoder must ignore this and
    // still write 3780.
    QImage printDpi = image;
    printDpi.setDotsPerMeterX(11811);
    printDpi.setDotsPerMeterY(11811);

    QTest::addColumn<QImage>("image");
    QTest::newRow("display format") << image;
    QTest::newRow("alpha channel") << translucent;
    QTest::newRow("300 dpi") << printDpi;
    QTest::newRow("24-bit format") << image.convertToFormat(QImage::Format_RGB888);
    // The 15 colours fit in a palette of 256, so this conversion need not lose any and the same
    // bytes are expected.
    QTest::newRow("8-bit palette") << image.convertToFormat(QImage::Format_Indexed8);
}

void TestFiles::bitmapBytes()
{
    // Every saved picture is the same Windows bitmap: 40-byte info header, 24 bits per pixel at 96 dpi
    // (3780 pixels per metre), rows bottom-up in blue-green-red order, each padded to four bytes.
    QFETCH(QImage, image);
    // fromHex skips the spaces. Numbers are little-endian: 66000000 is 0x66 = 102 = 54 + 3 * 16,
    // and c40e0000 is 0x0ec4 = 3780. The first pixel stored is (0, 2), with red 0x02, green 0x60
    // and blue 0x80, hence 806002.
    const QByteArray expected = QByteArray::fromHex(
        "424d 66000000 0000 0000 36000000"                       // 102 bytes, pixels from byte 54
        "28000000 05000000 03000000 0100 1800 00000000 30000000" // 5 x 3, 24 bits, 48 bytes of pixels
        "c40e0000 c40e0000 00000000 00000000"                    // 3780 x 3780 pixels per metre
        "806002 816012 826022 836032 846042 00"                  // the bottom row first
        "805001 815011 825021 835031 845041 00"
        "804000 814010 824020 834030 844040 00");
    // Compared as hex so that a failure prints readable text.
    QCOMPARE(fw::Picture::encodeBitmap(image).toHex(), expected.toHex());
}

void TestFiles::failedSaveKeepsExistingFile()
{
    // A file size limit makes the write fail part-way, as a full disk would.
    const QString path = m_dir.filePath(QStringLiteral("existing.bmp"));
    writeBytes(path, "precious");
    // Exceeding the limit raises SIGXFSZ, which by default kills the process; ignored, it lets
    // write() fail with EFBIG instead. It stays ignored for the rest of the run.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 4096 bytes is far below the 129654 of the encoded sample. Only the soft limit is lowered, so
    // the process may raise it again without privileges.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const QString message = errorOf([&] { fw::Picture(sampleImage()).saveToFile(path); });
    // Restored before the checks, since a failing QCOMPARE returns and would leave the limit on
    // for later tests and for the test log.
    setrlimit(RLIMIT_FSIZE, &old);

    QCOMPARE(message, QStringLiteral("Stream write error"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("precious"));
    // QDir::Hidden is needed to list names with a leading dot, which is how the writer's temporary
    // files are named.
    const QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        QVERIFY2(!name.startsWith(u'.'), qPrintable(name + QStringLiteral(" left behind")));
}

void TestFiles::othersFiles_data()
{
    QTest::addColumn<uint>("writer");        // 0: this process, as root
    QTest::addColumn<QList<uint>>("groups"); // the writer's supplementary groups
    QTest::addColumn<uint>("mode");          // of the file before
    QTest::addColumn<bool>("sticky");        // the folder is sticky and everybody's
    QTest::addColumn<uint>("expectedOwner");
    QTest::addColumn<uint>("expectedGroup");
    QTest::addColumn<uint>("expectedMode");
    QTest::newRow("root keeps owner and group")
        << 0u << QList<uint>{} << 0640u << false << uint(kOwner) << uint(kOwnerGroup) << 0640u;
    QTest::newRow("root in a sticky folder everybody writes")
        << 0u << QList<uint>{} << 0600u << true << uint(kOwner) << uint(kOwnerGroup) << 0600u;
    // Linux clears the set-user-ID bit when a file changes owner, so 04750 survives only if the
    // writer sets the mode after the owner.
    QTest::newRow("root keeps a set-user-ID file's bit with its owner")
        << 0u << QList<uint>{} << 04750u << false << uint(kOwner) << uint(kOwnerGroup) << 04750u;
    // An unprivileged user cannot give a file away but may assign it to a group he belongs to. So
    // the replacement belongs to kWriter, while the group 4322 is kept.
    QTest::newRow("a member of the file's group keeps the group")
        << uint(kWriter) << QList<uint>{uint(kOwnerGroup)} << 0666u << false << uint(kWriter) << uint(kOwnerGroup)
        << 0666u;
    QTest::newRow("another user keeps the permissions only")
        << uint(kWriter) << QList<uint>{} << 0666u << false << uint(kWriter) << uint(kWriter) << 0666u;
    // The file now belongs to kWriter, so the bit would lend out the rights of the wrong user:
    // 04777 becomes 0777.
    QTest::newRow("another user does not carry the set-user-ID bit")
        << uint(kWriter) << QList<uint>{} << 04777u << false << uint(kWriter) << uint(kWriter) << 0777u;
}

void TestFiles::othersFiles()
{
    QFETCH(uint, writer);
    QFETCH(QList<uint>, groups);
    QFETCH(uint, mode);
    QFETCH(bool, sticky);
    QFETCH(uint, expectedOwner);
    QFETCH(uint, expectedGroup);
    QFETCH(uint, expectedMode);
    if (::geteuid() != 0)
        QSKIP("files of other users can be made only as root");
    const QString folder = m_dir.filePath(QStringLiteral("others %1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    // Without search permission here a child running as kWriter could not reach the folder at all.
    QVERIFY(chmodPath(m_dir.path(), 0755));
    // Mode 0777 lets kWriter, who does not own the folder, create and rename files in it. The
    // sticky bit adds the rule that only the owner of a file, the folder's owner or root may
    // rename or remove it.
    QVERIFY(chmodPath(folder, sticky ? 01777 : 0777));
    const QString path = folder + QStringLiteral("/shot.bmp");
    // Content, then owner, then mode: writing or changing the owner later could clear the
    // set-user-ID bit that two rows depend on.
    writeBytes(path, "the owner's picture");
    QVERIFY(chownPath(path, kOwner, kOwnerGroup));
    QVERIFY(chmodPath(path, mode));

    const QByteArray data = fw::Picture::encodeBitmap(sampleImage());
    // Row value 0 writes in this process, already root; the others go through a child with the
    // user and groups of the row.
    const QString error = writer == 0 ? errorOf([&] { fw::writeFileReplacing(path, data); })
                                      : writeAs(writer, std::vector<gid_t>(groups.begin(), groups.end()), path, data);
    QCOMPARE(error, QString());
    const struct stat st = statusOf(path);
    QCOMPARE(uint(st.st_uid), expectedOwner);
    QCOMPARE(uint(st.st_gid), expectedGroup);
    // The mask 07777 drops the file type but keeps the set-ID and sticky bits, so a lost or
    // wrongly carried bit is seen.
    QCOMPARE(uint(st.st_mode & 07777), expectedMode);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), data);
}

void TestFiles::protectedLinks_data()
{
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("protection"); // fs.protected_symlinks
    QTest::addColumn<bool>("sticky");     // the link's folder is sticky and everybody's
    QTest::addColumn<bool>("followed");
    const uint stranger = kStranger;
    const uint folderOwner = kOwner;
    // With protection on, Linux follows a link in a sticky folder writable by all only if the link
    // belongs to the user following it or to the folder's owner; root gets no exception. So the
    // first two rows are refused. The later ones each meet a condition: the folder's owner 4321
    // made the link, the link is root's own, protection is off, or the folder is not sticky.
    QTest::newRow("a stranger's link to a file") << stranger << true << true << true << false;
    QTest::newRow("a stranger's link to a new file") << stranger << false << true << true << false;
    QTest::newRow("the folder owner's link to a file") << folderOwner << true << true << true << true;
    QTest::newRow("the folder owner's link to a new file") << folderOwner << false << true << true << true;
    QTest::newRow("one's own link to a new file") << 0u << false << true << true << true;
    QTest::newRow("a stranger's link, protection off") << stranger << true << false << true << true;
    QTest::newRow("a stranger's link to a new file, protection off") << stranger << false << false << true << true;
    QTest::newRow("a stranger's link in a folder that is not sticky") << stranger << false << true << false << true;
}

void TestFiles::protectedLinks()
{
    QFETCH(uint, linkOwner);
    QFETCH(bool, targetExists);
    QFETCH(bool, protection);
    QFETCH(bool, sticky);
    QFETCH(bool, followed);
    if (::geteuid() != 0)
        QSKIP("planting another user's link and setting fs.protected_symlinks need root");
    // Must live until the end of the slot: its destructor puts the system-wide setting back on
    // each way out, failed checks included.
    const LinkProtection guard(protection);
    if (!guard.isSet())
        QSKIP("fs.protected_symlinks cannot be set here (/proc/sys is read-only)");

    // A folder shared by everybody, as /tmp is, owned by someone else than the writer.
    const QString base = m_dir.filePath(QStringLiteral("links %1").arg(QTest::currentDataTag()));
    const QString shared = base + QStringLiteral("/shared");
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(chmodPath(m_dir.path(), 0755));
    QVERIFY(chmodPath(base, 0755));
    QVERIFY(chownPath(shared, kOwner, kOwnerGroup));
    QVERIFY(chmodPath(shared, sticky ? 01777 : 0777));
    // The target lies outside the shared folder, in one that only root can write, so the link's
    // own folder and owner alone decide the outcome.
    const QString target = base + QStringLiteral("/target.bmp");
    if (targetExists)
        writeBytes(target, "precious");
    const QString link = shared + QStringLiteral("/shot.bmp");
    // The link may dangle: in the rows for a new file the target does not exist yet, and a
    // followed save has to create it.
    QVERIFY(QFile::link(target, link));
    QVERIFY(chownPath(link, linkOwner, linkOwner));

    const QString error = errorOf([&] { fw::Picture(sampleImage()).saveToFile(link); });
    QVERIFY(S_ISLNK(statusOf(link).st_mode)); // the link itself is never replaced
    QFile f(target);
    if (followed) {
        QCOMPARE(error, QString());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("BM"));
    } else {
        // The error names the path the caller gave, not the link's target.
        QCOMPARE(error, QStringLiteral("Cannot create file \"%1\". Permission denied").arg(link));
        if (targetExists) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("precious"));
        } else {
            QVERIFY(!f.exists());
        }
    }
    // Whether followed or refused, the save may leave nothing beside the link, temporary files
    // included. Hidden and System make the listing show dot names and dangling links.
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("shot.bmp")});
}

void TestFiles::leftovers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // file, locked, stranger's, linked, folder, link, fifo
    QTest::addColumn<bool>("removed");
    // The form that counts as a leftover has twelve lower-case hexadecimal digits between the
    // prefix and ".part". The name rows below break one part of it at a time.
    const QString ours = QStringLiteral(".framebooth-0a1b2c3d4e5f.part");
    QTest::newRow("a killed writer's file") << ours << "file" << true;
    QTest::newRow("a file a writer holds locked") << ours << "locked" << false;
    QTest::newRow("another user's file") << ours << "stranger's" << false;
    // A second hard link shows that somebody has given the file a name of his own, so it is left
    // alone.
    QTest::newRow("a file with a second name") << ours << "linked" << false;
    QTest::newRow("a folder") << ours << "folder" << false;
    QTest::newRow("a symbolic link") << ours << "link" << false;
    QTest::newRow("a FIFO") << ours << "fifo" << false;
    QTest::newRow("capital letters") << ".framebooth-0A1B2C3D4E5F.part"
                                     << "file" << false;
    QTest::newRow("one letter short") << ".framebooth-0a1b2c3d4e5.part"
                                      << "file" << false;
    QTest::newRow("another ending") << ".framebooth-0a1b2c3d4e5f.bmp"
                                    << "file" << false;
    QTest::newRow("the name of earlier versions") << ".fb0a1b2c3d"
                                                  << "file" << false;
}

void TestFiles::leftovers()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    const QString folder = m_dir.filePath(QStringLiteral("leftovers %1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString planted = folder + u'/' + name;
    const QByteArray native = QFile::encodeName(planted);
    // Held open across the save, because closing the descriptor releases the lock. The guard below
    // closes it on failed checks too.
    int lockFd = -1;
    const auto unlock = qScopeGuard([&] {
        if (lockFd >= 0)
            ::close(lockFd);
    });
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(planted));
    } else if (kind == QLatin1String("link")) {
        writeBytes(folder + QStringLiteral("/elsewhere"), "x");
        // A relative link, resolved inside the folder. Its target is in the listing too, so the
        // test also notices if the file behind the link is removed.
        QVERIFY(QFile::link(QStringLiteral("elsewhere"), planted));
    } else if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading normally blocks until somebody writes, so a clean-up that
        // opened it carelessly would hang the test.
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else {
        writeBytes(planted, "half of a picture");
        if (kind == QLatin1String("locked")) {
            // flock locks belong to the open file description, so a separate open of the file
            // conflicts even within this one process. Read access is enough for an exclusive lock.
            lockFd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
            QCOMPARE(::flock(lockFd, LOCK_EX | LOCK_NB), 0);
        } else if (kind == QLatin1String("stranger's")) {
            if (::geteuid() != 0)
                QSKIP("a file of another user can be made only as root");
            // Root could remove this file, so its survival shows that the writer itself checks the
            // owner.
            QVERIFY(chownPath(planted, kStranger, kStranger));
        } else if (kind == QLatin1String("linked")) {
            QCOMPARE(::link(native.constData(), QFile::encodeName(folder + QStringLiteral("/hard")).constData()), 0);
        }
    }
    // Taken before the save, so that extra files such as "elsewhere" and "hard" are expected to
    // remain. System is needed for the FIFO to be listed.
    const QStringList before =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);

    // Saving any picture into the folder is what sets off the clean-up; the planted name is never
    // passed to the writer.
    fw::Picture(sampleImage()).saveToFile(folder + QStringLiteral("/shot.bmp"));

    QStringList expected = before;
    expected << QStringLiteral("shot.bmp");
    if (removed)
        expected.removeOne(name);
    // Both lists must be in name order, because QCOMPARE compares them position by position.
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             expected);
}

void TestFiles::transparentColour()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    // In a picture three rows high, (0, 2) is the bottom-left pixel; the others keep the fill
    // colour.
    image.setPixel(0, 2, qRgb(0xDC, 0xF3, 0xDC));
    fw::Picture picture(image);
    QCOMPARE(picture.transparentColor(), qRgb(0xDC, 0xF3, 0xDC)); // bottom-left pixel
    picture.setTransparentColor(qRgb(255, 255, 255));
    const fw::Picture copy = picture;
    QCOMPARE(copy.transparentColor(), qRgb(255, 255, 255)); // travels with a copy
    // New pictures are made from the image, because `picture` now has white set explicitly. By
    // default the bottom-left colour turns fully transparent, while (1, 1) with the fill colour
    // stays opaque.
    QCOMPARE(qAlpha(fw::Picture(image).withTransparency().pixel(0, 2)), 0);
    QCOMPARE(qAlpha(fw::Picture(image).withTransparency().pixel(1, 1)), 255);
}

// The rows fit a comparison of the last character with '.', code 0x2E: '2' (0x32), letters and
// Chinese characters lie above it and get a full stop; '"' (0x22) and ')' (0x29) lie below and do
// not.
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

// The name is cut at its first dot, the first character kept as it is and the rest put in lower
// case. So "PhotoBooth.v2.bin" gives "Photobooth", while "framebooth" does not gain a capital.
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

// Callers can append a file name directly, since the folder ends in a slash; applicationDirPath()
// comes without one.
void TestFiles::programFolder()
{
    const QString folder = ProgramFolder();
    QVERIFY(folder.endsWith(u'/'));
    QCOMPARE(folder, QCoreApplication::applicationDirPath() + u'/');
}

// Creates the application object before the tests run, which applicationDirPath() needs. The moc
// file is included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestFiles)
#include "tst_files.moc"
