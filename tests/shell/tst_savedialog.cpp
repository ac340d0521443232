#include "shell/framework/savepicturedialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

#include <unistd.h>

// Where the save dialog opens, from the folder the booth was started in: a folder the user can write
// (started from a terminal), or one they cannot (started from the menu in the installed program folder).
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
    // current: "writable" a folder of our own, "locked" the same without write permission,
    // "removed" the same removed while it is the current folder, "read-only" a folder of a file
    // system that takes no new files even for root.
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("hasPictures");
    QTest::addColumn<QString>("expected");
    QTest::newRow("writable current folder") << "writable" << true << "current";
    QTest::newRow("writable current folder, no pictures folder") << "writable" << false << "current";
    QTest::newRow("current folder without write permission") << "locked" << true << "pictures";
    QTest::newRow("current folder removed") << "removed" << true << "pictures";
    QTest::newRow("current folder on a read-only file system") << "read-only" << true << "pictures";
    QTest::newRow("read-only current folder, no pictures folder") << "read-only" << false << "home";
}

void TestSaveDialog::startFolder()
{
    QFETCH(QString, current);
    QFETCH(bool, hasPictures);
    QFETCH(QString, expected);
    if (current == QLatin1String("locked") && geteuid() == 0)
        QSKIP("root writes into folders without write permission");

    const QString home = m_root->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.config")));
    if (hasPictures)
        QVERIFY(QDir().mkpath(home + QStringLiteral("/Pictures")));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));

    QString folder = QStringLiteral("/proc");
    if (current != QLatin1String("read-only")) {
        folder = m_root->filePath(QStringLiteral("current"));
        QVERIFY(QDir().mkpath(folder));
        if (current == QLatin1String("locked"))
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    QVERIFY(QDir::setCurrent(folder));
    if (current == QLatin1String("removed"))
        QVERIFY(QDir().rmdir(folder));

    const QString want = expected == QLatin1String("current")    ? folder
                         : expected == QLatin1String("pictures") ? home + QStringLiteral("/Pictures")
                                                                 : home;
    QCOMPARE(fw::SavePictureDialog::startFolder(), want);
    // The real dialog, except over the pseudo files, some of which block the dialog's reading.
    if (current != QLatin1String("read-only"))
        QCOMPARE(folderShownByDialog(), want);
    // Looking leaves nothing behind in the folder.
    if (current == QLatin1String("writable"))
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestSaveDialog::dialogLook_data()
{
    // As the saved shot and an export of the sheet set the dialog up.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("proposed"); // relative to the temporary folder; empty: none
    QTest::addColumn<QStringList>("shownFilters");
    QTest::newRow("saved shot") << ""
                                << "Bitmaps (*.bmp)|*.bmp"
                                << "bmp"
                                << "" << QStringList{"Bitmaps (*.bmp)"};
    QTest::newRow("export with a proposed name") << "导出为 PDF"
                                                 << "PDF 文件 (*.pdf)"
                                                 << "pdf"
                                                 << "sheet.pdf" << QStringList{"PDF 文件 (*.pdf)"};
    QTest::newRow("two filters") << ""
                                 << "Bitmaps|*.bmp|All|*.*"
                                 << "bmp"
                                 << "" << QStringList{"Bitmaps (*.bmp)", "All (*.*)"};
}

void TestSaveDialog::dialogLook()
{
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, ext);
    QFETCH(QString, proposed);
    QFETCH(QStringList, shownFilters);
    QVERIFY(QDir::setCurrent(m_root->path()));

    fw::SavePictureDialog setup;
    setup.setTitle(title);
    setup.setFilter(filter);
    setup.setDefaultExt(ext);
    setup.setHideReadOnly(true);
    if (!proposed.isEmpty())
        setup.setFileName(m_root->filePath(proposed));
    const std::unique_ptr<QFileDialog> dialog = setup.createDialog(nullptr);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    // Without a title of its own the dialog keeps Qt's.
    if (!title.isEmpty())
        QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->nameFilters(), shownFilters);
    QCOMPARE(dialog->defaultSuffix(), ext);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(m_root->path()).canonicalPath());
    if (!proposed.isEmpty())
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), proposed);
    // Qt's own dialog, with no places bar; replacing a file is asked for.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->sidebarUrls(), QList<QUrl>());
    auto* sidebar = dialog->findChild<QWidget*>(QStringLiteral("sidebar"));
    QVERIFY(sidebar);
    QVERIFY(!sidebar->isVisible());
    QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
    dialog->reject();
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
