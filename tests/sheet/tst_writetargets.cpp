// Every file the booth writes, the saved shot and the five exports of the sheet, onto every kind of
// target: what the user is told, that an old file survives a failure byte for byte, and that
// nothing is left beside the target.
#include "tst_reportfixture.h"

#include "sheet/report/exportformat.h"
#include "shell/framework/error.h"
#include "shell/framework/filewriter.h"
#include "shell/framework/picture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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
    explicit SmallFileSystem(const QString& where) : m_where(QFile::encodeName(where))
    {
        QDir().mkpath(where);
        m_mounted = ::mount("tmpfs", m_where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0;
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
                       "size=256k") == 0;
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
    bool m_mounted = false;
};

} // namespace

Q_DECLARE_METATYPE(Target)

class TestWriteTargets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void targets_data();
    void targets();
    void killedWriterLeavesNothing();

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
        for (const auto& [name, target] : targets)
            QTest::addRow("%s onto %s", w, name) << QString::fromLatin1(w) << target;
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

    const auto needMount = [&](const QString& where) {
        fs = std::make_unique<SmallFileSystem>(where);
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
        if (size < 2 * 4096)
            QSKIP("the file fits into the smallest free space the file system can leave");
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
    QCOMPARE(entries(folder), after);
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
    QCOMPARE(entries(folder), QStringList{QStringLiteral("sheet.bmp")});
    QCOMPARE(contentOf(path), kOld);
}

QTEST_MAIN(TestWriteTargets)
#include "tst_writetargets.moc"
