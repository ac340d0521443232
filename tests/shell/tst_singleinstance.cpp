// Where the one-booth guard keeps its lock and socket: only in a folder that is this user's alone,
// whatever the runtime folder is and whatever others have put in the temporary folder.
#include "shell/app/singleinstance.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kOtherUser = 65534; // "nobody"

bool makeFolder(const QString& path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), mode) == 0;
}

bool giveAway(const QString& path)
{
    return ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void guardFolder_data();
    void guardFolder();
};

void TestSingleInstance::guardFolder_data()
{
    QTest::addColumn<QString>("runtime"); // what XDG_RUNTIME_DIR names
    QTest::addColumn<QString>("name");    // what stands at the guard's name in the temporary folder
    QTest::addColumn<bool>("cacheBlocked");
    QTest::addColumn<QString>("chosen"); // "runtime", "temp", "cache", or "" for none
    QTest::addColumn<QString>("notice");

    const QString kept = QStringLiteral(", so the booth's lock and socket are kept in ");
    QTest::newRow("private runtime folder") << "private"
                                            << "free" << false << "runtime" << QString();
    QTest::newRow("no runtime folder") << "unset"
                                       << "free" << false << "temp" << QString();
    QTest::newRow("runtime folder open to others")
        << "open"
        << "free" << false << "temp"
        << "XDG_RUNTIME_DIR (@runtime) is open to other users" + kept + "@temp";
    QTest::newRow("runtime folder open to its group")
        << "group"
        << "free" << false << "temp"
        << "XDG_RUNTIME_DIR (@runtime) is open to other users" + kept + "@temp";
    QTest::newRow("runtime folder that is a link") << "link"
                                                   << "free" << false << "temp"
                                                   << "XDG_RUNTIME_DIR (@runtime) is a link" + kept + "@temp";
    QTest::newRow("runtime folder of another user")
        << "other user"
        << "free" << false << "temp"
        << "XDG_RUNTIME_DIR (@runtime) belongs to another user" + kept + "@temp";
    QTest::newRow("runtime folder that does not exist") << "missing"
                                                        << "free" << false << "temp"
                                                        << "XDG_RUNTIME_DIR (@runtime) does not exist" + kept + "@temp";
    QTest::newRow("runtime folder in a folder others may change")
        << "in open folder"
        << "free" << false << "temp"
        << "XDG_RUNTIME_DIR (@runtime) lies in @base/shared, which others may change" + kept + "@temp";
    QTest::newRow("temporary folder named through a link") << "unset"
                                                           << "free, through a link" << false << "temp" << QString();
    QTest::newRow("folder of an earlier booth") << "unset"
                                                << "own" << false << "temp" << QString();
    QTest::newRow("name taken by another user") << "unset"
                                                << "other user" << false << "cache"
                                                << "@temp belongs to another user" + kept + "@cache";
    QTest::newRow("name taken by a link") << "unset"
                                          << "link" << false << "cache"
                                          << "@temp is a link" + kept + "@cache";
    QTest::newRow("name taken by a file") << "unset"
                                          << "file" << false << "cache"
                                          << "@temp is not a folder" + kept + "@cache";
    QTest::newRow("name taken by a folder open to others") << "unset"
                                                           << "open" << false << "cache"
                                                           << "@temp is open to other users" + kept + "@cache";
    QTest::newRow("temporary folder without the sticky bit")
        << "unset"
        << "not sticky" << false << "cache"
        << "@temp lies in @base/tmp, which others may change" + kept + "@cache";
    QTest::newRow("open runtime folder and name taken")
        << "open"
        << "link" << false << "cache"
        << "XDG_RUNTIME_DIR (@runtime) is open to other users and @temp is a link" + kept + "@cache";
    QTest::newRow("no private folder anywhere")
        << "open"
        << "link" << true << ""
        << "XDG_RUNTIME_DIR (@runtime) is open to other users, @temp is a link and @cache cannot be made: Not a "
           "directory, so no folder is private to this user and a second start will open a second booth";
}

void TestSingleInstance::guardFolder()
{
    QFETCH(QString, runtime);
    QFETCH(QString, name);
    QFETCH(bool, cacheBlocked);
    QFETCH(QString, chosen);
    QFETCH(QString, notice);

    const bool root = ::getuid() == 0;
    if (!root && (runtime == "other user" || name == "other user"))
        QSKIP("a folder of another user needs root to make");
    const auto uid = static_cast<unsigned>(::getuid());

    QTemporaryDir base;
    QVERIFY(base.isValid());
    // A temporary folder as /tmp is, and the user's cache folder.
    const QString tmp = base.filePath("tmp");
    QVERIFY(makeFolder(tmp, name == "not sticky" ? 0777 : 01777));
    const QString cache = base.filePath("cache");
    if (cacheBlocked) {
        QFile file(cache);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QString runtimePath = base.filePath("run");
    if (runtime == "unset")
        runtimePath.clear();
    else if (runtime == "private")
        QVERIFY(makeFolder(runtimePath, 0700));
    else if (runtime == "open")
        QVERIFY(makeFolder(runtimePath, 0777));
    else if (runtime == "group")
        QVERIFY(makeFolder(runtimePath, 0750));
    else if (runtime == "link")
        QVERIFY(makeFolder(base.filePath("real"), 0700) && QFile::link(base.filePath("real"), runtimePath));
    else if (runtime == "other user")
        QVERIFY(makeFolder(runtimePath, 0700) && giveAway(runtimePath));
    else if (runtime == "in open folder")
        QVERIFY(makeFolder(base.filePath("shared"), 0777) &&
                makeFolder(runtimePath = base.filePath("shared/run"), 0700));

    const QString temp = tmp + QStringLiteral("/framebooth-%1").arg(uid);
    if (name == "own") {
        QVERIFY(makeFolder(temp, 0700));
    } else if (name == "other user") {
        QVERIFY(makeFolder(temp, 0700) && giveAway(temp));
    } else if (name == "link") {
        // Planted where the guard would make its folder, pointing at a folder that looks right.
        QVERIFY(makeFolder(base.filePath("planted"), 0700) && QFile::link(base.filePath("planted"), temp));
    } else if (name == "file") {
        QFile file(temp);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (name == "open") {
        QVERIFY(makeFolder(temp, 0777));
    }

    // The guard gives the path without links.
    const QString tempGiven = name.endsWith("through a link") ? base.filePath("tmp-link") : tmp;
    if (tempGiven != tmp)
        QVERIFY(QFile::link(tmp, tempGiven));
    const QString cached = cache + QStringLiteral("/framebooth-") + QSysInfo::machineHostName();
    const QString expected = chosen == "runtime" ? runtimePath
                             : chosen == "temp"  ? temp
                             : chosen == "cache" ? cached
                                                 : QString();
    const SingleInstance::Folder folder = SingleInstance::guardFolder(runtimePath, tempGiven, cache, uid);
    QCOMPARE(folder.path, expected);
    notice.replace("@runtime", runtimePath).replace("@temp", temp).replace("@cache", cached);
    QCOMPARE(folder.notice, notice.replace("@base", base.path()));

    if (!expected.isEmpty()) {
        // The chosen folder is a real folder of this user that no one else may enter.
        struct stat st = {};
        QCOMPARE(::lstat(QFile::encodeName(expected).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_uid, uid);
        QCOMPARE(st.st_mode & 0777, 0700u);
    }
    // Nothing is made where the guard does not go.
    if (chosen == "runtime")
        QCOMPARE(QFileInfo::exists(temp), name != "free");
    if (chosen == "runtime" || chosen == "temp")
        QVERIFY(!QFileInfo::exists(cache));
}

QTEST_GUILESS_MAIN(TestSingleInstance)

#include "tst_singleinstance.moc"
