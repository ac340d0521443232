#include "shell/framework/widgets/savepicturedialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the dialog that the next execute() shows, as its user would: types into the name box and
// presses Return, answers every question the dialog asks (replacing a file) with `replace`, and,
// when the dialog stays open after that (a folder was opened, or replacing declined), presses
// Escape; with `listed`, only once that folder is listed and drawn in the dialog.
class DialogDriver : public QObject
{
public:
    DialogDriver(QString typed, bool replace, QString listed = {})
        : m_typed(std::move(typed)), m_listed(std::move(listed)), m_replace(replace)
    {
        connect(&m_poll, &QTimer::timeout, this, &DialogDriver::step);
        m_poll.start(10);
    }

    QStringList questions; // the texts of the questions asked
    QString fault;         // what kept the driver from doing its part

private:
    enum class Step
    {
        Typing,
        Typed,
        Pressing,
        Pressed,
        Closed
    };

    void step();
    void fail(const QString& why);

    const QString m_typed;
    const QString m_listed;
    const bool m_replace;
    Step m_step = Step::Typing;
    QStringList m_loaded;
    QTimer m_poll;
    // A deadline only for a dialog that never comes or never answers, so that the test fails
    // rather than hangs.
    QDeadlineTimer m_deadline{60000};
};

void DialogDriver::fail(const QString& why)
{
    fault = why;
    m_poll.stop();
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        modal->reject();
}

void DialogDriver::step()
{
    if (m_deadline.hasExpired())
        return fail(QStringLiteral("the dialog did not get through its steps"));
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        questions << box->text();
        QAbstractButton* reply = box->button(m_replace ? QMessageBox::Yes : QMessageBox::No);
        if (!reply)
            return fail(QStringLiteral("a message without Yes and No: ") + box->text());
        reply->click();
        return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || !dialog->isVisible() || m_step == Step::Pressing || m_step == Step::Closed)
        return;
    auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!nameBox)
        return fail(QStringLiteral("no name box"));
    // The completer's list of names, shown while typing, takes Return and Escape for itself: the
    // user closes it first.
    const auto pressKey = [nameBox = QPointer<QLineEdit>(nameBox)](Qt::Key key) {
        if (QWidget* completions = QApplication::activePopupWidget()) {
            QTest::keyClick(completions, Qt::Key_Escape);
            return false;
        }
        if (nameBox)
            QTest::keyClick(nameBox, key);
        return true;
    };
    switch (m_step) {
    case Step::Typing:
        // Typed as the user types: into the name box with the keyboard focus, which the dialog
        // follows (it selects the file named, and the completer lists the folder typed).
        if (!nameBox->hasFocus()) {
            dialog->activateWindow();
            nameBox->setFocus();
            return;
        }
        if (auto* model = dialog->findChild<QFileSystemModel*>())
            connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) { m_loaded << path; });
        QTest::keyClicks(nameBox, m_typed);
        m_step = Step::Typed;
        return;
    case Step::Typed:
        // Return from a call of its own: a question that it brings up runs its own event loop, in
        // which this timer goes on answering.
        m_step = Step::Pressing;
        QMetaObject::invokeMethod(
            this, [this, pressKey] { m_step = pressKey(Qt::Key_Return) ? Step::Pressed : Step::Typed; },
            Qt::QueuedConnection);
        return;
    case Step::Pressed:
        if (!m_listed.isEmpty()) {
            if (!m_loaded.contains(m_listed) || dialog->directory().absolutePath() != m_listed)
                return;
            // Drawn: the icon of every entry shown is made.
            dialog->grab();
        }
        if (pressKey(Qt::Key_Escape))
            m_step = Step::Closed;
        return;
    case Step::Pressing:
    case Step::Closed:
        return;
    }
}

// The entries of a folder that anyone opened while it was watched.
class OpenedEntries
{
public:
    explicit OpenedEntries(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenedEntries()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    OpenedEntries(const OpenedEntries&) = delete;
    OpenedEntries& operator=(const OpenedEntries&) = delete;

    bool isValid() const { return m_fd >= 0; }
    QStringList names() const
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        ssize_t got = 0;
        while ((got = read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events of the folder itself (its listing) come without a name.
                if (event->len > 0)
                    names << QFile::decodeName(event->name);
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        names.removeDuplicates();
        return names;
    }

private:
    int m_fd;
};

} // namespace

// Where the save dialog opens, from the folder the booth was started in: a folder the user can write
// (started from a terminal), or one they cannot (started from the menu in the installed program folder).
// Then the real dialog as the user drives it: the file it answers, and its listing of folders of
// special files.
class TestSaveDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startFolder_data();
    void startFolder();
    void dialogLook_data();
    void dialogLook();
    void chosenFile_data();
    void chosenFile();
    void specialFolder_data();
    void specialFolder();

private:
    // Opens the real dialog and answers the folder it shows, then cancels it.
    static QString folderShownByDialog();

    QString m_startDir;
    QByteArray m_home;
    QByteArray m_configHome;
    std::unique_ptr<QTemporaryDir> m_root;
};

void TestSaveDialog::init()
{
    m_startDir = QDir::currentPath();
    m_home = qgetenv("HOME");
    m_configHome = qgetenv("XDG_CONFIG_HOME");
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
}

void TestSaveDialog::cleanup()
{
    QDir::setCurrent(m_startDir);
    qputenv("HOME", m_home);
    if (m_configHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_configHome);
    // A folder left without write permission could not be emptied.
    QFile::setPermissions(m_root->filePath(QStringLiteral("current")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_root.reset();
}

void TestSaveDialog::startFolder_data()
{
    // current: an absolute path is that folder as it is; otherwise "writable" a folder of our own,
    // "locked" the same without write permission, "removed" the same removed while it is the
    // current folder, "program" the folder of the running program, "in program" a folder inside it,
    // "link to /usr/share" a link of our own to that folder, "in /var/tmp" a folder of our own there,
    // "home in /dev/shm" a home folder in a system folder, itself the current folder.
    // expected: "current", "pictures" (the home's Pictures) or "home".
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("hasPictures");
    QTest::addColumn<QString>("expected");
    QTest::newRow("writable current folder") << "writable" << true << "current";
    QTest::newRow("writable current folder, no pictures folder") << "writable" << false << "current";
    QTest::newRow("current folder without write permission") << "locked" << true << "pictures";
    QTest::newRow("current folder removed") << "removed" << true << "pictures";
    QTest::newRow("current folder on a read-only file system") << "/proc" << true << "pictures";
    QTest::newRow("read-only current folder, no pictures folder") << "/proc" << false << "home";
    // The program's own folder and the system's are no place for a picture, even where the user
    // may write (as root, or /dev/shm for everyone).
    QTest::newRow("program folder") << "program" << true << "pictures";
    QTest::newRow("program folder, no pictures folder") << "program" << false << "home";
    QTest::newRow("folder inside the program folder") << "in program" << true << "pictures";
    QTest::newRow("root folder") << "/" << true << "pictures";
    QTest::newRow("/usr/share") << "/usr/share" << true << "pictures";
    QTest::newRow("/etc") << "/etc" << true << "pictures";
    QTest::newRow("/var/lib") << "/var/lib" << true << "pictures";
    QTest::newRow("/dev/shm, writable by everyone") << "/dev/shm" << true << "pictures";
    QTest::newRow("link to a system folder") << "link to /usr/share" << true << "pictures";
    QTest::newRow("folder in /var/tmp") << "in /var/tmp" << true << "current";
    QTest::newRow("home folder inside a system folder") << "home in /dev/shm" << true << "current";
}

void TestSaveDialog::startFolder()
{
    QFETCH(QString, current);
    QFETCH(bool, hasPictures);
    QFETCH(QString, expected);
    if (current == QLatin1String("locked") && geteuid() == 0)
        QSKIP("root writes into folders without write permission");

    // Folders of our own outside the temporary folder, removed at the end.
    std::unique_ptr<QTemporaryDir> outside;
    const auto makeOutside = [&outside](const QString& parent) {
        outside = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/tst_savedialog-XXXXXX"));
        return outside->isValid();
    };
    QString home = m_root->filePath(QStringLiteral("home"));
    if (current == QLatin1String("home in /dev/shm")) {
        if (!QFileInfo(QStringLiteral("/dev/shm")).isDir() || !makeOutside(QStringLiteral("/dev/shm")))
            QSKIP("no /dev/shm to make a folder in");
        home = outside->path();
    }
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.config")));
    if (hasPictures)
        QVERIFY(QDir().mkpath(home + QStringLiteral("/Pictures")));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));

    QString folder = current;
    if (current == QLatin1String("program")) {
        folder = QCoreApplication::applicationDirPath();
    } else if (current == QLatin1String("in program")) {
        QVERIFY(makeOutside(QCoreApplication::applicationDirPath()));
        folder = outside->path();
    } else if (current == QLatin1String("in /var/tmp")) {
        if (!makeOutside(QStringLiteral("/var/tmp")))
            QSKIP("no /var/tmp to make a folder in");
        folder = outside->path();
    } else if (current == QLatin1String("home in /dev/shm")) {
        folder = home;
    } else if (current == QLatin1String("link to /usr/share")) {
        folder = m_root->filePath(QStringLiteral("share"));
        QVERIFY(QFile::link(QStringLiteral("/usr/share"), folder));
    } else if (!QDir::isAbsolutePath(current)) {
        folder = m_root->filePath(QStringLiteral("current"));
        QVERIFY(QDir().mkpath(folder));
        if (current == QLatin1String("locked"))
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    QVERIFY(QDir::setCurrent(folder));
    if (current == QLatin1String("removed"))
        QVERIFY(QDir().rmdir(folder));
    // Only folders of our own are looked into afterwards: others may change meanwhile.
    const bool ownFolder = outside || current == QLatin1String("writable");
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const QString want = expected == QLatin1String("current")    ? QDir::currentPath()
                         : expected == QLatin1String("pictures") ? home + QStringLiteral("/Pictures")
                                                                 : home;
    QCOMPARE(fw::SavePictureDialog::startFolder(), want);
    QCOMPARE(folderShownByDialog(), want);
    // Looking leaves nothing behind in the folder.
    if (ownFolder)
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QVERIFY(QDir::setCurrent(m_startDir));
}

void TestSaveDialog::dialogLook_data()
{
    // As the saved shot and an export of the sheet set the dialog up, and what the dialog shows: its
    // title (empty: Qt's own title of a save dialog), the file types, the folder it opens in and the
    // name in its name box. Names and folders are relative to the temporary folder, the current one.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("proposed"); // empty: none
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QStringList>("shownFilters");
    QTest::addColumn<QString>("shownFolder");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("saved shot") << ""
                                << "Bitmaps (*.bmp)|*.bmp"
                                << ""
                                << "" << QStringList{"Bitmaps (*.bmp)"} << "."
                                << "";
    QTest::newRow("export with a name proposed in another folder")
        << "导出为 PDF"
        << "PDF 文件 (*.pdf)"
        << "exports/sheet.pdf"
        << "导出为 PDF" << QStringList{"PDF 文件 (*.pdf)"} << "exports"
        << "sheet.pdf";
    QTest::newRow("two filters") << ""
                                 << "Bitmaps|*.bmp|All|*.*"
                                 << ""
                                 << "" << QStringList{"Bitmaps (*.bmp)", "All (*.*)"} << "."
                                 << "";
}

void TestSaveDialog::dialogLook()
{
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, proposed);
    QFETCH(QString, shownTitle);
    QFETCH(QStringList, shownFilters);
    QFETCH(QString, shownFolder);
    QFETCH(QString, shownName);
    const QDir root(m_root->path());
    QVERIFY(QDir::setCurrent(root.path()));
    QVERIFY(root.mkpath(shownFolder));

    fw::SavePictureDialog setup;
    setup.setTitle(title);
    setup.setFilter(filter);
    if (!proposed.isEmpty())
        setup.setFileName(root.filePath(proposed));
    const std::unique_ptr<QFileDialog> dialog = setup.createDialog(nullptr);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    QCOMPARE(dialog->windowTitle(),
             shownTitle.isEmpty() ? QCoreApplication::translate("QFileDialog", "Save As") : shownTitle);
    // Qt's own dialog: its widgets are there to be read.
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* sidebar = dialog->findChild<QWidget*>(QStringLiteral("sidebar"));
    QVERIFY(types && nameBox && sidebar);
    QStringList shown;
    for (int i = 0; i < types->count(); ++i)
        shown << types->itemText(i);
    QCOMPARE(shown, shownFilters);
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(root.filePath(shownFolder)).canonicalPath());
    QCOMPARE(nameBox->text(), shownName);
    QVERIFY(!sidebar->isVisible());
    dialog->reject();
}

void TestSaveDialog::chosenFile_data()
{
    // existing: files in the folder the dialog opens in; typed: into its name box, then Return;
    // question: the file that the dialog asks about replacing (empty: none asked); replace: the
    // reply; chosen: the answer, in that folder unless absolute (empty: nothing chosen, the dialog
    // is closed with Escape).
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("existing name without extension") << QStringList{"photo"} << "photo"
                                                     << "photo" << true << "photo";
    QTest::newRow("new name without extension") << QStringList{} << "shot"
                                                << "" << false << "shot.bmp";
    QTest::newRow("new name that with the extension names an existing file") << QStringList{"shot.bmp"} << "shot"
                                                                             << "shot.bmp" << true << "shot.bmp";
    QTest::newRow("replacing declined") << QStringList{"shot.bmp"} << "shot"
                                        << "shot.bmp" << false << "";
    QTest::newRow("new name with another extension") << QStringList{} << "shot.jpg"
                                                     << "" << false << "shot.jpg";
    QTest::newRow("existing device") << QStringList{} << "/dev/full"
                                     << "full" << true << "/dev/full";
}

void TestSaveDialog::chosenFile()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, typed);
    QFETCH(QString, question);
    QFETCH(bool, replace);
    QFETCH(QString, chosen);
    const QString folder = m_root->filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : existing) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("BM") == 2);
    }
    // The dialog opens in the current folder.
    QVERIFY(QDir::setCurrent(folder));

    fw::SavePictureDialog dialog;
    dialog.setDefaultExt(QStringLiteral("bmp"));
    dialog.setFilter(QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
    DialogDriver user(typed, replace);
    const bool confirmed = dialog.execute();
    QVERIFY2(user.fault.isEmpty(), qPrintable(user.fault));

    const QStringList asked =
        question.isEmpty()
            ? QStringList{}
            : QStringList{QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                              .arg(question)};
    QCOMPARE(user.questions, asked);
    QCOMPARE(confirmed, !chosen.isEmpty());
    if (confirmed)
        QCOMPARE(dialog.fileName(), QDir(QDir::currentPath()).filePath(chosen));
}

void TestSaveDialog::specialFolder_data()
{
    // folder: typed with a "/" after it into the name box, then Return opens it; empty: a folder of
    // ours holding a FIFO nobody writes and a file whose name says nothing of its type.
    QTest::addColumn<QString>("folder");
    QTest::newRow("a FIFO and a file without extension") << "";
    QTest::newRow("devices") << "/dev";
    // As root, /proc/kmsg is readable, and a read of it waits for the kernel's next message.
    QTest::newRow("/proc") << "/proc";
}

void TestSaveDialog::specialFolder()
{
    QFETCH(QString, folder);
    QVERIFY(QDir::setCurrent(m_root->path()));
    std::unique_ptr<OpenedEntries> opened;
    int writer = -1;
    const auto closeWriter = qScopeGuard([&] {
        if (writer >= 0)
            close(writer);
    });
    if (folder.isEmpty()) {
        folder = m_root->filePath(QStringLiteral("special"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray fifo = QFile::encodeName(folder + QStringLiteral("/pipe"));
        QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
        // Held open for writing, with a byte in it: a reader that should not be there gets its byte
        // and shows below, instead of blocking the test for good.
        writer = open(fifo.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(writer >= 0);
        QCOMPARE(write(writer, "x", 1), ssize_t(1));
        QFile notes(folder + QStringLiteral("/notes"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        QVERIFY(notes.write("%PDF-1.4\n") > 0);
        notes.close();
        opened = std::make_unique<OpenedEntries>(folder);
        QVERIFY(opened->isValid());
    }

    fw::SavePictureDialog dialog;
    dialog.setDefaultExt(QStringLiteral("bmp"));
    dialog.setFilter(QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
    DialogDriver user(folder + u'/', false, folder);
    // The dialog answers throughout: it lists the folder, draws it and is closed with Escape.
    QVERIFY(!dialog.execute());
    QVERIFY2(user.fault.isEmpty(), qPrintable(user.fault));
    QCOMPARE(user.questions, QStringList());
    if (opened)
        QCOMPARE(opened->names(), QStringList());
}

QString TestSaveDialog::folderShownByDialog()
{
    QString shown;
    QTimer poll;
    poll.setInterval(10);
    int rounds = 0;
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // The dialog never came: give up rather than hang the test.
            if (++rounds > 6000)
                poll.stop();
            return;
        }
        shown = dialog->directory().absolutePath();
        poll.stop();
        dialog->reject();
    });
    poll.start();
    fw::SavePictureDialog dialog;
    dialog.setDefaultExt(QStringLiteral("bmp"));
    dialog.setFilter(QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
    if (dialog.execute())
        return QStringLiteral("<confirmed>");
    return shown;
}

QTEST_MAIN(TestSaveDialog)
#include "tst_savedialog.moc"
