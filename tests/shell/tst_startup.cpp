// Start-up and shutdown of the whole program: the splash, the window table, the creation order,
// the error of a missing border catalogue, and the end of the program when the booth closes.
#include "xhelpers.h"

#include "booth/f_border.h"
#include "booth/f_getpic.h"
#include "booth/f_main.h"
#include "sheet/f_images.h"
#include "sheet/f_select.h"
#include "shell/app/startup.h"
#include "shell/framework/widgets/application.h"
#include "shell/framework/widgets/errorreport.h"
#include "shell/framework/widgets/imagecontrol.h"

#include <QDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

// Starts the program once in initTestCase() and lets the later slots examine what it left: the
// recorded times, the error texts and the live windows. Qt Test runs the slots in the order
// declared here, and they share that one start. closingTheBoothEndsTheProgram() has to stay last,
// since it closes the booth and its compositor, which the slots before it read.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void splashShownForTheSleepAndGoneBeforeTheBooth();
    void windowsCreatedInOrderWithTheirVariables();
    void windowTable_data();
    void windowTable();
    void missingCatalogueGivesOneError();
    void closingTheBoothEndsTheProgram();

private:
    StartupTrace m_trace;
    // Never cleared, so missingCatalogueGivesOneError() also counts errors raised while the
    // earlier slots ran.
    QStringList m_errors;
};

// QDir::rmdir() removes only an empty folder, while missingCatalogueGivesOneError() relies on
// 175.bmp being absent.
void TestStartup::initTestCase()
{
    // No border catalogue beside this executable: start-up must still complete.
    QDir(QCoreApplication::applicationDirPath()).rmdir(QStringLiteral("花边"));
    // Set before startUp(), so that errors raised during the start are caught.
    fw::ErrorReport::setRecorder([this](QMessageBox::Icon, const QString&, const QString& text) { m_errors << text; });
    m_trace = startUp(*fw::Application::instance());
}

void TestStartup::splashShownForTheSleepAndGoneBeforeTheBooth()
{
    QVERIFY(m_trace.splashExposed);
    // Only a lower bound, so a slow machine cannot fail it.
    QVERIFY(m_trace.splashDestroyed - m_trace.splashShown >= 2000);
    // With the next line this gives windowsCreated <= splashDestroyed <= boothShown; equal times
    // pass.
    QVERIFY(m_trace.splashDestroyed >= m_trace.windowsCreated);
    QVERIFY(m_trace.splashDestroyed <= m_trace.boothShown);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(w->objectName() != QLatin1String("F_splash"));
}

void TestStartup::windowsCreatedInOrderWithTheirVariables()
{
    const auto& forms = fw::Application::instance()->forms();
    // A failed QCOMPARE returns from the slot, so the indexing below never runs past the end.
    QCOMPARE(forms.size(), size_t(4));
    QCOMPARE(forms[0], Frm_main);
    QCOMPARE(forms[1], frm_border);
    QCOMPARE(forms[2], Frm_Images);
    QCOMPARE(forms[3], frm_select);
    QCOMPARE(fw::Application::instance()->mainForm(), Frm_main);
    // The create handlers ran: the booth made its compositor, the sheet its eleven slots.
    QVERIFY(Frm_main->Compositor);
    QCOMPARE(Frm_Images->CurrentSlot, 0);
    for (auto* slot : Frm_Images->SlotImages) {
        QVERIFY(slot);
        QCOMPARE(slot->parentWidget(), Frm_Images);
    }
}

void TestStartup::windowTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<bool>("colourKey");
    QTest::addColumn<bool>("visible");
    // Left, top, width and height: the overlay at (267, 231) lies 25 pixels right of and below the
    // booth's corner at (242, 206).
    QTest::newRow("booth") << "Frm_main" << QRect(242, 206, 613, 446) << false << false << true;
    QTest::newRow("overlay") << "frm_border" << QRect(267, 231, 241, 181) << true << true << true;
    QTest::newRow("compositor") << "frm_getpic" << QRect(578, 230, 240, 180) << true << false << false;
    QTest::newRow("panel") << "Frm_Images" << QRect(160, 96, 754, 576) << true << false << false;
    // The position 0, 0 is only a filler; windowTable() compares just the size for this row.
    QTest::newRow("marker") << "frm_select" << QRect(0, 0, 150, 120) << true << true << false;
}

void TestStartup::windowTable()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, onTop);
    QFETCH(bool, colourKey);
    QFETCH(bool, visible);
    const std::map<QString, fw::Form*> windows = {{"Frm_main", Frm_main},
                                                  {"frm_border", frm_border},
                                                  {"frm_getpic", Frm_main->Compositor},
                                                  {"Frm_Images", Frm_Images},
                                                  {"frm_select", frm_select}};
    // at() throws for an unknown name, so a new row in windowTable_data() needs an entry in the
    // map too.
    fw::Form* form = windows.at(name);
    QCOMPARE(form->objectName(), name);
    if (visible)
        QVERIFY(xtest::waitExposed(form));
    QCOMPARE(form->isVisible(), visible);
    if (name != QLatin1String("frm_select")) // the marker is placed by code later
        QCOMPARE(form->geometry(), geometry);
    QCOMPARE(form->size(), geometry.size());
    QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(form->stayOnTop(), onTop);
    QCOMPARE(form->colorKey(), colourKey);
    // Equal only if the window manager added no border or title bar; the frameless flag alone is
    // just a request to it.
    if (visible)
        QCOMPARE(form->frameGeometry(), geometry);
}

void TestStartup::missingCatalogueGivesOneError()
{
    QCOMPARE(m_errors.size(), 1);
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/花边/175.bmp");
    QCOMPARE(m_errors[0], QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(path));
    // The index stays at the picture that failed to open, 175 as in 175.bmp.
    QCOMPARE(frm_border->BorderIndex, 175);
}

void TestStartup::closingTheBoothEndsTheProgram()
{
    // With these two windows open the booth is not the last one, so closing it must itself end the
    // program.
    Frm_Images->show();
    frm_select->show();
    QVERIFY(xtest::waitExposed(Frm_Images));
    // A close request from the window system, as the close key combination gives.
    QTimer::singleShot(0, Frm_main, [] { Frm_main->windowHandle()->close(); });
    // Ends the event loop if the close does not, so that a failure cannot hang the test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool timedOut = false;
    connect(&watchdog, &QTimer::timeout, this, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(xtest::kSlowMs);
    const int rc = fw::Application::instance()->run();
    // Checked before the exit code, so a timeout is reported as such and not as a wrong status of
    // 1.
    QVERIFY(!timedOut);
    QCOMPARE(rc, 0);
    QVERIFY(!Frm_main->isVisible());
    QVERIFY(!Frm_main->Compositor); // the compositor goes with the booth
}

int main(int argc, char** argv)
{
    // Made before any widget, and by hand because QTEST_MAIN would create a plain QApplication,
    // while the slots use fw::Application::instance().
    fw::Application app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
