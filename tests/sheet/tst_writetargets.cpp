// Every file the booth writes, the saved shot and the five exports of the sheet, onto every kind of
// target: what the user is told, that an old file survives a failure byte for byte, and that
// nothing is left beside the target. Slow and odd targets (a terminal nobody reads, a hanging
// medium, FAT, a read-only mount) with the window's event loop running throughout, and a writer
// killed on FAT.
#include "tst_reportfixture.h"

#include "sheet/report/exportformat.h"
#include "sheet/report/previewwindow.h"
#include "shell/framework/files/error.h"
#include "shell/framework/files/filewriter.h"
#include "shell/framework/widgets/errorreport.h"
#include "shell/framework/widgets/picture.h"
#include "shell/framework/widgets/savepicturedialog.h"
#include "shell/framework/widgets/writeprogress.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

enum class Target
{
    NewFile,
    ExistingFile,
    LongestName,
    Symlink,
    DanglingSymlink,
    DiskFull,
    DiskNearlyFull,
    NoInodeLeft,
    FileSizeLimit,
    ReadOnlyFolder,
    MissingFolder,
    Folder,
    DevNull,
    DevFull,
    Fifo,
    Socket,
};

struct Writer
{
    QString name;
    QByteArray magic;                                  // how the written file begins
    std::function<QString(const QString& path)> write; // the error text, empty on success
};

const QByteArray kOld = "the old file, which must survive";

QImage shotImage()
{
    QImage image(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, (x ^ y) & 0xff));
    return image;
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

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The folder's names, joined. FUSE keeps a file that was replaced or removed while open under a
// ".fuse_hidden…" name until the file system has seen its last close, which reaches it after
// close() has returned (the test's own write of the old content, say): the listing waits for
// those names to go, so that it shows what the writer left.
QString settledEntries(const QString& folder)
{
    QStringList names;
    // Once the time is up the listing is shown as it stands, hidden names and all.
    (void)QTest::qWaitFor(
        [&] {
            names = entries(folder);
            return std::none_of(names.cbegin(), names.cend(),
                                [](const QString& name) { return name.startsWith(QStringLiteral(".fuse_hidden")); });
        },
        10000);
    return names.join(u", ");
}

mode_t modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// A small tmpfs, mounted for one test row and gone afterwards.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QString& where, const char* options = "size=256k")
        : m_where(QFile::encodeName(where)), m_options(options)
    {
        QDir().mkpath(where);
        m_mounted = ::mount("tmpfs", m_where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, m_options) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_where.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    bool makeReadOnly()
    {
        return ::mount("tmpfs", m_where.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                       m_options) == 0;
    }
    // Fills the file system up to `freeBytes` (whole pages) with a filler file.
    bool fill(qint64 freeBytes)
    {
        const QByteArray filler = m_where + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        qint64 written = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), block.size());
            if (n <= 0)
                break;
            written += n;
        }
        const bool ok = ::ftruncate(fd, std::max<qint64>(0, written - freeBytes)) == 0;
        ::close(fd);
        return ok;
    }

private:
    QByteArray m_where;
    const char* m_options;
    bool m_mounted = false;
};

// A FAT file system (mkfs.vfat) in an image file, mounted through FUSE (fusefat), which needs
// neither a vfat module in the kernel nor a loop device. The FUSE process is this test's child: a
// test stops it to make the medium hang, and lets it go on again.
class FatMount
{
public:
    FatMount(const QString& image, const QString& where, bool writable, qint64 bytes = 32 << 20) : m_where(where)
    {
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), {"/usr/sbin", "/sbin"});
        const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
        if (mkfs.isEmpty() || fusefat.isEmpty()) {
            m_skip = "needs mkfs.vfat (package dosfstools) and fusefat (package fusefat)";
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            m_skip = "needs FUSE: /dev/fuse cannot be opened here";
            return;
        }
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes)) {
            m_skip = "cannot make the image file";
            return;
        }
        file.close();
        if (QProcess::execute(mkfs, {image}) != 0) {
            m_skip = "mkfs.vfat failed";
            return;
        }
        QDir().mkpath(where);
        const dev_t before = deviceOf(where);
        QStringList arguments{QStringLiteral("-f")};
        arguments << QStringLiteral("-o") << QLatin1String(writable ? "rw+" : "ro");
        // It reports every call on its output: nobody reads that.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(fusefat, arguments << image << where);
        if (!m_process.waitForStarted() ||
            !QTest::qWaitFor([&] { return m_process.state() != QProcess::Running || deviceOf(where) != before; },
                             10000) ||
            m_process.state() != QProcess::Running)
            m_skip = "fusefat could not mount the image (FUSE needs root or a set-user-ID fusermount)";
    }
    ~FatMount()
    {
        if (m_process.state() != QProcess::Running)
            return;
        resume();
        QString fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount"));
        if (fusermount.isEmpty())
            fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount3"));
        if (fusermount.isEmpty() ||
            QProcess::execute(fusermount, {QStringLiteral("-u"), QStringLiteral("-z"), m_where}) != 0)
            ::umount2(QFile::encodeName(m_where).constData(), MNT_DETACH);
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    // Empty when mounted, else why not.
    const char* skipReason() const { return m_skip; }
    // The medium hangs: every access waits until resume(). Returns once every thread of the file
    // system's process has stopped: on a busy machine the signal may still be on its way.
    void stop()
    {
        const qint64 pid = m_process.processId();
        ::kill(pid_t(pid), SIGSTOP);
        const auto stopped = [pid] {
            const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
            const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString& thread : threads) {
                QFile stat(tasks.filePath(thread + QStringLiteral("/stat")));
                if (!stat.open(QIODevice::ReadOnly))
                    return false;
                // "pid (name) S …": the state follows the name, which may hold anything.
                const QByteArray line = stat.readAll();
                const qsizetype state = line.lastIndexOf(')') + 2;
                if (state < 2 || state >= line.size() || (line[state] != 'T' && line[state] != 't'))
                    return false;
            }
            return !threads.isEmpty();
        };
        QVERIFY(QTest::qWaitFor(stopped, 10000));
    }
    void resume() { ::kill(pid_t(m_process.processId()), SIGCONT); }

private:
    static dev_t deviceOf(const QString& path)
    {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
    }

    QString m_where;
    QProcess m_process;
    const char* m_skip = nullptr;
};

// A pseudo-terminal in raw mode whose other end is read only when the test says so.
class Terminal
{
public:
    Terminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));
        // Kept open so that the terminal's settings hold, raw: the bytes arrive as written.
        m_slave = ::open(QFile::encodeName(m_slavePath).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        if (m_slave >= 0 && ::tcgetattr(m_slave, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(m_slave, TCSANOW, &raw);
        }
    }
    ~Terminal()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool isValid() const { return m_slave >= 0; }
    QString path() const { return m_slavePath; }
    // Reads what is there without waiting.
    void drain()
    {
        char buffer[65536];
        for (ssize_t n; (n = ::read(m_master, buffer, sizeof buffer)) > 0;)
            m_received.append(buffer, n);
    }
    const QByteArray& received() const { return m_received; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QByteArray m_received;
};

// The Cancel button of a write going on, once its progress is shown. (The preview's own progress
// of an export has none.)
QPushButton* visibleCancel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(widget);
        if (QPushButton* cancel = progress && progress->isVisible() ? progress->findChild<QPushButton*>() : nullptr)
            return cancel;
    }
    return nullptr;
}

// Sets how long a write may stall, for one test row.
class StallTimeout
{
public:
    explicit StallTimeout(std::chrono::milliseconds timeout) : m_old(fw::writeStallTimeout())
    {
        fw::setWriteStallTimeout(timeout);
    }
    ~StallTimeout() { fw::setWriteStallTimeout(m_old); }
    StallTimeout(const StallTimeout&) = delete;
    StallTimeout& operator=(const StallTimeout&) = delete;

private:
    std::chrono::milliseconds m_old;
};

enum class SlowTarget
{
    TerminalNobodyReads,
    TerminalReadByTheWindow,
    TerminalCancelled,
    Fifo,
    Fat,
    FatHangingCancelled,
    FatHangingForGood,
    ReadOnlyMount,
};

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(SlowTarget)

class TestWriteTargets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void targets_data();
    void targets();
    void killedWriterLeavesNothing();
    void slowTargets_data();
    void slowTargets();
    void killedWriterOnFat();
    void previewExportOntoHangingMedium_data();
    void previewExportOntoHangingMedium();

private:
    const Writer& writer(const QString& name) const;

    QTemporaryDir m_dir;
    report::Report m_report;
    std::vector<Writer> m_writers;
    std::map<QString, qint64> m_sizes; // how large each writer's file is
    int m_row = 0;
};

const Writer& TestWriteTargets::writer(const QString& name) const
{
    for (const Writer& w : m_writers) {
        if (w.name == name)
            return w;
    }
    qFatal("no writer %s", qPrintable(name));
}

void TestWriteTargets::initTestCase()
{
    QVERIFY(m_dir.isValid());
    sheetfixture::loadSheet(m_report);
    m_writers.push_back({QStringLiteral("shot"), "BM", [](const QString& path) {
                             return errorOf([&] { fw::Picture(shotImage()).saveToFile(path); });
                         }});
    // Smaller than any write buffer: a failure shows only when the data is flushed.
    m_writers.push_back({QStringLiteral("small file"), "tiny", [](const QString& path) {
                             return errorOf([&] { fw::writeFileReplacing(path, QByteArray("tiny file")); });
                         }});
    const std::map<report::ExportFormat, QByteArray> magic{{report::ExportFormat::Pdf, "%PDF"},
                                                           {report::ExportFormat::Jpeg, "\xff\xd8"},
                                                           {report::ExportFormat::Rtf, "{\\rtf"},
                                                           {report::ExportFormat::Html, "<"},
                                                           {report::ExportFormat::Bmp, "BM"}};
    for (const report::ExportFormatInfo& info : report::exportFormats()) {
        const report::ExportFormat format = info.format;
        m_writers.push_back({info.name, magic.at(format), [this, format](const QString& path) {
                                 QString error;
                                 report::exportPage(format, m_report.page(), path, &error);
                                 return error;
                             }});
    }
    for (const Writer& w : m_writers) {
        const QString probe = m_dir.filePath(QStringLiteral("size probe"));
        QCOMPARE(w.write(probe), QString());
        m_sizes[w.name] = QFileInfo(probe).size();
        QVERIFY(QFile::remove(probe));
    }
}

void TestWriteTargets::targets_data()
{
    QTest::addColumn<QString>("writerName");
    QTest::addColumn<Target>("target");
    const std::pair<const char*, Target> targets[] = {
        {"new file", Target::NewFile},
        {"existing file", Target::ExistingFile},
        {"name of the longest valid length", Target::LongestName},
        {"symbolic link", Target::Symlink},
        {"dangling symbolic link", Target::DanglingSymlink},
        {"full file system", Target::DiskFull},
        {"file system with half the file free", Target::DiskNearlyFull},
        {"file system with no inode left", Target::NoInodeLeft},
        {"file size limit", Target::FileSizeLimit},
        {"read-only folder", Target::ReadOnlyFolder},
        {"missing folder", Target::MissingFolder},
        {"folder", Target::Folder},
        {"/dev/null", Target::DevNull},
        {"/dev/full", Target::DevFull},
        {"FIFO", Target::Fifo},
        {"socket", Target::Socket},
    };
    const char* writers[] = {"shot", "small file", "PDF", "JPEG", "RTF", "HTML", "BMP"};
    for (const char* w : writers) {
        for (const auto& [name, target] : targets) {
            // Free space comes in whole pages: a file of less than two has no half to fail at.
            const auto size = m_sizes.find(QString::fromLatin1(w));
            if (target == Target::DiskNearlyFull && size != m_sizes.end() && size->second < 2 * 4096)
                continue;
            QTest::addRow("%s onto %s", w, name) << QString::fromLatin1(w) << target;
        }
    }
}

void TestWriteTargets::targets()
{
    QFETCH(QString, writerName);
    QFETCH(Target, target);
    const Writer& w = writer(writerName);
    const qint64 size = m_sizes.at(writerName);

    // Each row works in a folder of its own, so that whatever it leaves behind is seen.
    const QString folder = m_dir.filePath(QStringLiteral("row %1").arg(++m_row));
    QVERIFY(QDir().mkpath(folder));
    QString path = folder + QStringLiteral("/sheet.out");
    QString written = path; // where the new content must land on success
    QString expected;       // the error text; empty: success
    QStringList after{QStringLiteral("sheet.out")};
    bool oldFile = true;
    std::unique_ptr<SmallFileSystem> fs;
    rlimit oldLimit{};
    bool limited = false;

    const auto needMount = [&](const QString& where, const char* options = "size=256k") {
        fs = std::make_unique<SmallFileSystem>(where, options);
        if (!fs->mounted())
            QSKIP("mounting a small file system needs root");
    };

    switch (target) {
    case Target::NewFile:
        oldFile = false;
        break;
    case Target::ExistingFile:
    case Target::FileSizeLimit:
    case Target::DevFull:
        break;
    case Target::LongestName:
        path = folder + u'/' + QString(255 - 4, u'n') + QStringLiteral(".out");
        written = path;
        after = QStringList{QFileInfo(path).fileName()};
        break;
    case Target::Symlink:
        written = folder + QStringLiteral("/real.out");
        writeBytes(written, kOld);
        QVERIFY(QFile::link(QStringLiteral("real.out"), path));
        after = QStringList{QStringLiteral("real.out"), QStringLiteral("sheet.out")};
        oldFile = false;
        break;
    case Target::DanglingSymlink:
        written = folder + QStringLiteral("/absent.out");
        QVERIFY(QFile::link(QStringLiteral("absent.out"), path));
        after = QStringList{QStringLiteral("absent.out"), QStringLiteral("sheet.out")};
        oldFile = false;
        break;
    case Target::DiskFull:
    case Target::DiskNearlyFull:
        needMount(folder);
        break;
    case Target::NoInodeLeft:
        // The folder and the old file take both: no new file fits, not even an unnamed one.
        needMount(folder, "size=256k,nr_inodes=2");
        expected = QStringLiteral("Cannot create file \"%1\". No space left on device").arg(path);
        break;
    case Target::ReadOnlyFolder:
        if (::geteuid() == 0)
            needMount(folder);
        break;
    case Target::MissingFolder:
        path = folder + QStringLiteral("/missing/sheet.out");
        expected = QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(path);
        after.clear();
        oldFile = false;
        break;
    case Target::Folder:
        QVERIFY(QDir(folder).mkdir(QStringLiteral("sheet.out")));
        expected = QStringLiteral("Cannot create file \"%1\". Is a directory").arg(path);
        oldFile = false;
        break;
    case Target::DevNull:
        path = QStringLiteral("/dev/null");
        after.clear();
        oldFile = false;
        break;
    case Target::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        expected = QStringLiteral("Cannot create file \"%1\". It is not a regular file").arg(path);
        oldFile = false;
        break;
    case Target::Socket: {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        if (native.size() >= qsizetype(sizeof address.sun_path))
            QSKIP("the temporary folder's path is too long for a socket");
        qstrcpy(address.sun_path, native.constData());
        QCOMPARE(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(s);
        expected = QStringLiteral("Cannot create file \"%1\". It is not a regular file").arg(path);
        oldFile = false;
        break;
    }
    }

    if (oldFile) {
        writeBytes(path, kOld);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    }
    const mode_t modeBefore = modeOf(written);
    const QString oldPath = path;

    switch (target) {
    case Target::DiskFull:
        QVERIFY(fs->fill(0));
        after.append(QStringLiteral("filler"));
        expected = QString::fromLatin1(fw::kStreamWriteError);
        break;
    case Target::DiskNearlyFull:
        QVERIFY(fs->fill((size / 2) & ~qint64(4095)));
        after.append(QStringLiteral("filler"));
        expected = QString::fromLatin1(fw::kStreamWriteError);
        break;
    case Target::FileSizeLimit: {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit small = oldLimit;
        small.rlim_cur = rlim_t(size / 2);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        limited = true;
        expected = QString::fromLatin1(fw::kStreamWriteError);
        break;
    }
    case Target::ReadOnlyFolder:
        if (fs) {
            QVERIFY(fs->makeReadOnly());
            expected = QStringLiteral("Cannot create file \"%1\". Read-only file system").arg(path);
        } else {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            expected = QStringLiteral("Cannot create file \"%1\". Permission denied").arg(path);
        }
        break;
    case Target::DevFull:
        path = QStringLiteral("/dev/full");
        expected = QString::fromLatin1(fw::kStreamWriteError);
        break;
    default:
        break;
    }

    const QString error = w.write(path);
    if (limited)
        setrlimit(RLIMIT_FSIZE, &oldLimit);
    if (target == Target::ReadOnlyFolder && !fs)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(error, expected);
    after.sort();
    QCOMPARE(settledEntries(folder), after.join(u", "));
    if (expected.isEmpty()) {
        if (target == Target::DevNull) {
            QVERIFY(S_ISCHR(modeOf(path)));
        } else {
            const QByteArray content = contentOf(written);
            QCOMPARE(content.size(), size);
            QVERIFY(content.startsWith(w.magic));
        }
        if (target == Target::Symlink || target == Target::DanglingSymlink)
            QVERIFY(S_ISLNK(modeOf(path)));
        if (target == Target::ExistingFile)
            QCOMPARE(modeOf(written), modeBefore);
    } else if (oldFile) {
        QCOMPARE(contentOf(oldPath), kOld);
    }
    if (target == Target::Fifo)
        QVERIFY(S_ISFIFO(modeOf(path)));
}

void TestWriteTargets::killedWriterLeavesNothing()
{
    // The writer is killed in the middle of its write: the file size limit's signal ends the
    // process there, as a crash or a kill would.
    const QString folder = m_dir.filePath(QStringLiteral("killed"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/sheet.bmp");
    writeBytes(path, kOld);
    const QByteArray big(1 << 20, 'x');

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        try {
            fw::writeFileReplacing(path, big);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ, "the writer was not killed mid-way");
    QCOMPARE(entries(folder).join(u", "), QStringLiteral("sheet.bmp"));
    QCOMPARE(contentOf(path), kOld);
}

void TestWriteTargets::slowTargets_data()
{
    QTest::addColumn<QString>("writerName");
    QTest::addColumn<SlowTarget>("target");
    const std::pair<const char*, SlowTarget> targets[] = {
        {"a terminal nobody reads", SlowTarget::TerminalNobodyReads},
        {"a terminal the window reads", SlowTarget::TerminalReadByTheWindow},
        {"a terminal nobody reads, cancelled", SlowTarget::TerminalCancelled},
        {"a FIFO", SlowTarget::Fifo},
        {"FAT", SlowTarget::Fat},
        {"FAT hanging, cancelled", SlowTarget::FatHangingCancelled},
        {"FAT hanging for good", SlowTarget::FatHangingForGood},
        {"a read-only mount", SlowTarget::ReadOnlyMount},
    };
    // The shot's save and an export, each large enough to fill a terminal's buffer.
    for (const char* w : {"shot", "BMP"}) {
        for (const auto& [name, target] : targets)
            QTest::addRow("%s onto %s", w, name) << QString::fromLatin1(w) << target;
    }
}

// Each write runs with a timer of the window's thread ticking beside it; where the target is slow,
// that timer is what lets the write end (it reads the terminal, lets the medium go on, presses
// Cancel), so a write that blocked the window would never end.
void TestWriteTargets::slowTargets()
{
    QFETCH(QString, writerName);
    QFETCH(SlowTarget, target);
    const Writer& w = writer(writerName);
    const qint64 size = m_sizes.at(writerName);

    const QString folder = m_dir.filePath(QStringLiteral("slow%1").arg(++m_row));
    QVERIFY(QDir().mkpath(folder));
    QString path = folder + QStringLiteral("/sheet.out");
    QString expected;                               // the error text; empty: written, or cancelled
    QStringList after{QStringLiteral("sheet.out")}; // what the folder holds in the end
    bool oldFile = false;                           // the target holds kOld before, and keeps it
    bool written = false;                           // the new content is at `path` in the end
    bool cancel = false;                            // Cancel is pressed once the progress shows
    bool slow = true;                               // the write lasts until the window acts
    std::unique_ptr<Terminal> terminal;
    std::unique_ptr<FatMount> fat;
    std::optional<StallTimeout> stall;
    const QString stallError = QString::fromLatin1(fw::kStreamWriteError);

    switch (target) {
    case SlowTarget::TerminalNobodyReads:
    case SlowTarget::TerminalReadByTheWindow:
    case SlowTarget::TerminalCancelled:
        terminal = std::make_unique<Terminal>();
        QVERIFY(terminal->isValid());
        path = terminal->path();
        after.clear();
        if (target == SlowTarget::TerminalNobodyReads) {
            stall.emplace(std::chrono::seconds(2));
            expected = stallError;
        }
        cancel = target == SlowTarget::TerminalCancelled;
        break;
    case SlowTarget::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        expected = QStringLiteral("Cannot create file \"%1\". It is not a regular file").arg(path);
        slow = false;
        break;
    case SlowTarget::Fat:
    case SlowTarget::FatHangingCancelled:
    case SlowTarget::FatHangingForGood:
    case SlowTarget::ReadOnlyMount:
        fat = std::make_unique<FatMount>(m_dir.filePath(QStringLiteral("image%1").arg(m_row)), folder,
                                         target != SlowTarget::ReadOnlyMount);
        if (fat->skipReason())
            QSKIP(fat->skipReason());
        if (target == SlowTarget::ReadOnlyMount) {
            expected = QStringLiteral("Cannot create file \"%1\". Read-only file system").arg(path);
            after.clear();
            slow = false;
            break;
        }
        writeBytes(path, kOld);
        oldFile = target != SlowTarget::Fat;
        written = target == SlowTarget::Fat;
        cancel = target == SlowTarget::FatHangingCancelled;
        if (target == SlowTarget::FatHangingForGood) {
            stall.emplace(std::chrono::seconds(2));
            expected = stallError;
        }
        fat->stop();
        break;
    }

    int ticks = 0;
    bool progressShown = false;
    QTimer window;
    window.setInterval(10);
    connect(&window, &QTimer::timeout, this, [&] {
        ++ticks;
        if (target == SlowTarget::TerminalReadByTheWindow)
            terminal->drain();
        if (target == SlowTarget::Fat && ticks == 5)
            fat->resume();
        if (QPushButton* cancelButton = visibleCancel()) {
            progressShown = true;
            if (cancel) {
                cancel = false;
                cancelButton->click();
            }
        }
    });
    window.start();
    const QString error = w.write(path);
    const int ticksDuringWrite = ticks;
    window.stop();
    if (fat)
        fat->resume();
    // A write given up goes on until the medium answers, and then cleans up after itself.
    QTRY_COMPARE_WITH_TIMEOUT(fw::writesInProgress(), 0, 10000);

    QCOMPARE(error, expected);
    if (slow)
        QVERIFY2(ticksDuringWrite > 0, "the window's event loop stood still during the write");
    if (target == SlowTarget::TerminalCancelled || target == SlowTarget::FatHangingCancelled)
        QVERIFY(progressShown);
    after.sort();
    QCOMPARE(settledEntries(folder), after.join(u", "));
    if (target == SlowTarget::TerminalReadByTheWindow) {
        // The last bytes may still be on their way through the terminal.
        QTRY_COMPARE((terminal->drain(), terminal->received().size()), size);
        QVERIFY(terminal->received().startsWith(w.magic));
    }
    if (written) {
        const QByteArray content = contentOf(path);
        QCOMPARE(content.size(), size);
        QVERIFY(content.startsWith(w.magic));
    }
    if (oldFile)
        QCOMPARE(contentOf(path), kOld);
}

void TestWriteTargets::killedWriterOnFat()
{
    // FAT has no unnamed files: a writer killed in the middle leaves its temporary file, which the
    // next save into the folder removes, unless another writer still holds it.
    const QString folder = m_dir.filePath(QStringLiteral("killedfat"));
    FatMount fat(m_dir.filePath(QStringLiteral("killed.img")), folder, true, 64 << 20);
    if (fat.skipReason())
        QSKIP(fat.skipReason());
    const QString photo = folder + QStringLiteral("/photo.bmp");
    writeBytes(photo, kOld);
    // The user's own file, named almost like the writer's.
    const QString lookalike = QStringLiteral(".framebooth-mine.part");
    writeBytes(folder + u'/' + lookalike, "mine");

    const auto leftovers = [&] {
        QStringList names;
        for (const QString& name : entries(folder)) {
            if (fw::isTemporaryName(QFile::encodeName(name).constData()))
                names << name;
        }
        return names;
    };
    // A writer that has written half of its 8 MiB and waits there to be killed.
    const auto startWriter = [](QProcess& writer, const QString& target) {
        writer.start(QStringLiteral(WRITER_HELPER), {target, QString::number(8 << 20)});
        QVERIFY(writer.waitForStarted());
        while (!writer.canReadLine())
            QVERIFY2(writer.waitForReadyRead(60000), "the writer never got halfway");
        QCOMPARE(writer.readLine(), QByteArray("half\n"));
    };
    const auto killWriter = [](QProcess& writer) {
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
    };

    // One writer still at work in the folder, holding its temporary file; one killed halfway.
    QProcess working;
    startWriter(working, folder + QStringLiteral("/other.bmp"));
    if (QTest::currentTestFailed())
        return;
    const QStringList held = leftovers();
    QCOMPARE(held.size(), 1);
    QProcess killed;
    startWriter(killed, photo);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(leftovers().size(), 2);
    killWriter(killed);
    QCOMPARE(leftovers().size(), 2); // the kill left the new content under its temporary name

    fw::Picture(shotImage()).saveToFile(folder + QStringLiteral("/next.bmp"));
    QCOMPARE(leftovers(), held); // the one still being written stays

    killWriter(working);
    fw::Picture(shotImage()).saveToFile(folder + QStringLiteral("/last.bmp"));
    QStringList expected{lookalike, QStringLiteral("last.bmp"), QStringLiteral("next.bmp"),
                         QStringLiteral("photo.bmp")};
    expected.sort();
    QCOMPARE(settledEntries(folder), expected.join(u", "));
    QCOMPARE(contentOf(photo), kOld);
    QCOMPARE(contentOf(folder + u'/' + lookalike), QByteArray("mine"));
}

void TestWriteTargets::previewExportOntoHangingMedium_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("reports");
    QTest::newRow("cancelled") << true << QStringList();
    QTest::newRow("hanging for good") << false << QStringList{QStringLiteral("Stream write error.")};
}

// The export from the print preview onto a medium that hangs: the preview reports a write that
// failed, and nothing for one the user cancelled.
void TestWriteTargets::previewExportOntoHangingMedium()
{
    QFETCH(bool, cancel);
    QFETCH(QStringList, reports);
    const QString folder = m_dir.filePath(QStringLiteral("preview%1").arg(++m_row));
    FatMount fat(m_dir.filePath(QStringLiteral("image%1").arg(m_row)), folder, true);
    if (fat.skipReason())
        QSKIP(fat.skipReason());
    const QString path = folder + QStringLiteral("/sheet.bmp");
    writeBytes(path, kOld);
    QStringList shown;
    fw::ErrorReport::setRecorder([&](QMessageBox::Icon, const QString&, const QString& text) { shown << text; });
    const auto stopRecording = qScopeGuard([] { fw::ErrorReport::setRecorder({}); });
    std::optional<StallTimeout> stall;
    if (!cancel)
        stall.emplace(std::chrono::seconds(2));

    report::PreviewWindow window(m_report.page(), m_report.settings(), QStringLiteral("sheet"));
    QTimer ticker;
    ticker.setInterval(10);
    // The export's own progress (no Cancel) is over once the writing starts: it would otherwise
    // come up beside the writer's, or over it.
    int exportProgressDuringWrite = 0;
    connect(&ticker, &QTimer::timeout, this, [&] {
        for (const QProgressDialog* progress : window.findChildren<QProgressDialog*>()) {
            if (progress->labelText().startsWith(QStringLiteral("正在导出")) && progress->value() >= 0)
                ++exportProgressDuringWrite;
        }
        if (QPushButton* cancelButton = cancel ? visibleCancel() : nullptr) {
            cancel = false;
            cancelButton->click();
        }
    });
    fw::SavePictureDialog::setNextFileName(path);
    fat.stop();
    ticker.start();
    window.exportAs(report::ExportFormat::Bmp);
    ticker.stop();
    fat.resume();
    QTRY_COMPARE_WITH_TIMEOUT(fw::writesInProgress(), 0, 10000);

    QVERIFY(!cancel); // Cancel was pressed where asked for
    QCOMPARE(exportProgressDuringWrite, 0);
    QCOMPARE(shown, reports);
    QCOMPARE(settledEntries(folder), QStringLiteral("sheet.bmp"));
    QCOMPARE(contentOf(path), kOld);
}

QTEST_MAIN(TestWriteTargets)
#include "tst_writetargets.moc"
