// The panel's print button: the eleven slots mapped onto the report page, then the preview,
// modal over the other windows, and the sheet printed from it on real print queues.
#include "../booth/boothfixture.h"
#include "cupsfixture.h"

#include "sheet/report/pictureobject.h"
#include "sheet/report/previewwindow.h"
#include "sheet/report/report.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace {

struct Seen
{
    bool modal = false;
    bool maximized = false;
    bool dropped = false;
    bool panelBlocked = false;
};

// Runs `act` once the modal window in front is one that `wanted` accepts, from inside that
// window's own event loop. Gives up after about a minute.
void whenModal(const std::function<bool(QWidget*)>& wanted, const std::function<void(QWidget*)>& act);

// Presses the print button and closes the preview once it is open, noting what was seen.
Seen printAndClose()
{
    Seen seen;
    whenModal([](QWidget* w) { return qobject_cast<report::PreviewWindow*>(w) != nullptr; },
              [&seen](QWidget* preview) {
                  seen.modal = preview->windowModality() == Qt::ApplicationModal;
                  seen.maximized = preview->isMaximized();
                  seen.dropped = fw::Form::stayOnTopDropped();
                  seen.panelBlocked = QGuiApplication::modalWindow() == preview->windowHandle();
                  preview->close();
              });
    Frm_Images->btn_setpicClick();
    return seen;
}

// Runs `act` once the modal window in front is one that `wanted` accepts, from inside that
// window's own event loop. Gives up after about a minute.
void whenModal(const std::function<bool(QWidget*)>& wanted, const std::function<void(QWidget*)>& act)
{
    auto* timer = new QTimer(Frm_Images);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && wanted(modal)) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        } else if (++*ticks > 6000) {
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Rejects every dialog still open once `cap` has passed, and again each `cap` after: a dialog the
// test did not expect would otherwise block it for good.
class DialogRescue
{
public:
    explicit DialogRescue(std::chrono::seconds cap)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_fired = true;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                    dialog->reject();
            }
        });
        m_timer.start(cap);
    }
    bool fired() const { return m_fired; }

private:
    QTimer m_timer;
    bool m_fired = false;
};

// Picks an entry of a combo box as a user does: opens its list, moves to the entry and presses
// Enter. False when the box has no such entry.
bool pick(QComboBox* box, const QString& text)
{
    const int row = box ? box->findText(text) : -1;
    if (row < 0)
        return false;
    box->showPopup();
    box->view()->setCurrentIndex(box->model()->index(row, box->modelColumn()));
    QTest::keyClick(box->view(), Qt::Key_Return);
    return box->currentIndex() == row;
}

// The sheet's own paper, 120 x 140 mm, in points.
const QSizeF kSheetPaper(340.16, 396.85);
const QString kCustomQueue = QStringLiteral("SheetCustom");
const QString kOwnSizeQueue = QStringLiteral("SheetOwnSize");
// A third queue, the first in the list of printers: where Qt goes when it finds no default.
const QString kFirstQueue = QStringLiteral("SheetAnother");
// Where the printed sheet's content begins and ends on it: the left and top edges of Picture1
// and the right edge of Picture3, in millimetres from the sheet's corner.
constexpr double kContentLeftMm = 19 * 25.4 / 96;
constexpr double kContentTopMm = 20.2 * 25.4 / 96;
constexpr double kContentRightMm = 424 * 25.4 / 96;
// The printable area of the test queues begins this far from each edge of the paper.
constexpr double kPrinterMarginPt = 18;

// The box of the non-white pixels of a page, in millimetres.
QRectF inkBox(const QImage& page, int dpi)
{
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (std::min({qRed(line[x]), qGreen(line[x]), qBlue(line[x])}) < 230) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    const double mm = 25.4 / dpi;
    return right < 0 ? QRectF() : QRectF(QPointF(left * mm, top * mm), QPointF(right * mm, bottom * mm));
}

// Presses the panel's print button, then the preview's, lets `drive` work the print dialog from
// inside it, and closes the preview once printing is done. False when a dialog stayed open.
bool printFromPanel(const std::function<void(QPrintDialog&)>& drive)
{
    report::PreviewWindow::setShownHook([&](report::PreviewWindow& preview) {
        whenModal([](QWidget* w) { return qobject_cast<QPrintDialog*>(w) != nullptr; },
                  [&](QWidget* modal) { drive(*static_cast<QPrintDialog*>(modal)); });
        preview.findChild<QAction*>(QStringLiteral("print"))->trigger();
        preview.close();
    });
    DialogRescue rescue(std::chrono::seconds(90));
    Frm_Images->btn_setpicClick();
    report::PreviewWindow::setShownHook({});
    return !rescue.fired();
}

// The dialog's Print button, with everything else as the dialog shows it.
void pressPrint(QPrintDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// What is wrong with a printed PDF, empty when nothing: its page against `paperPt`, and the
// sheet's content against where it lies on the sheet, moved by `originPt` both ways.
QString pageFault(const QString& pdf, const QSizeF& paperPt, double originPt)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(60000) || info.exitCode() != 0)
        return QStringLiteral("pdfinfo cannot read ") + pdf;
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                                             .match(QString::fromLatin1(info.readAllStandardOutput()));
    if (!size.hasMatch())
        return QStringLiteral("no page size in ") + pdf;
    const QSizeF printed(size.captured(1).toDouble(), size.captured(2).toDouble());
    if (qAbs(printed.width() - paperPt.width()) > 0.5 || qAbs(printed.height() - paperPt.height()) > 0.5)
        return QStringLiteral("the page is %1 x %2 pt").arg(printed.width()).arg(printed.height());

    const int dpi = 150;
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {"-r", QString::number(dpi), "-png", "-singlefile", pdf, pdf});
    if (!raster.waitForFinished(60000) || raster.exitCode() != 0)
        return QStringLiteral("pdftoppm cannot raster ") + pdf;
    const QImage page = QImage(pdf + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    const QRectF ink = inkBox(page, dpi);
    const double origin = originPt * 25.4 / 72;
    const auto near = [](double found, double expected) { return qAbs(found - expected) <= 0.5; };
    if (!near(ink.left(), origin + kContentLeftMm) || !near(ink.top(), origin + kContentTopMm) ||
        !near(ink.right(), origin + kContentRightMm))
        return QStringLiteral("the content runs from (%1, %2) to x %3 mm")
            .arg(ink.left())
            .arg(ink.top())
            .arg(ink.right());
    return {};
}

} // namespace

class TestPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void nameLookupIgnoresCase();
    void mapping_data();
    void mapping();
    void previewIsModalAndMaximized();
    void emptySheetPrintsPlaceholders();
    void printingTwiceGivesTheSameLayout();
    void printsOnAQueue_data();
    void printsOnAQueue();
    void printsToAFileFromTheDialog();
    void offersTheUsersDefault_data();
    void offersTheUsersDefault();

private:
    fixture::CupsScheduler m_cups;
    bool m_cupsReady = false;
};

void TestPrint::initTestCase()
{
    // Before anything asks for printers: the scheduler's socket goes into the environment.
    const QByteArray customPpd = fixture::pdfPrinterPpd(true, {}, kPrinterMarginPt);
    const QByteArray ownSizePpd =
        fixture::pdfPrinterPpd(false, {{"120x140mm", "120 x 140 mm", 340.16, 396.85}}, kPrinterMarginPt);
    m_cupsReady = m_cups.start() && m_cups.addQueue(kCustomQueue, customPpd, true) &&
                  m_cups.addQueue(kOwnSizeQueue, ownSizePpd, false) && m_cups.addQueue(kFirstQueue, customPpd, false);
    fixture::makeCatalogue(fixture::range(1, 176));
    fixture::startBooth();
    Frm_Images->show();
}

void TestPrint::nameLookupIgnoresCase()
{
    auto* object = Frm_Images->frxReport1.findObject(QStringLiteral("picture1"));
    QVERIFY(object);
    QCOMPARE(object->name(), QStringLiteral("Picture1"));
    QVERIFY(Frm_Images->frxReport1.findObject<report::PictureObject>(QStringLiteral("PICTURE11")));
}

void TestPrint::mapping_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("Picture1") << "Picture1" << 19.0 << 20.2 << 135.0 << 108.0;
    QTest::newRow("Picture2") << "Picture2" << 154.0 << 20.2 << 135.0 << 108.0;
    QTest::newRow("Picture3") << "Picture3" << 289.0 << 20.2 << 135.0 << 108.0;
    QTest::newRow("Picture4") << "Picture4" << 19.0 << 122.2 << 135.0 << 108.0;
    QTest::newRow("Picture5") << "Picture5" << 154.0 << 122.2 << 135.0 << 108.0;
    QTest::newRow("Picture6") << "Picture6" << 289.0 << 122.2 << 135.0 << 108.0;
    QTest::newRow("Picture7") << "Picture7" << 19.0 << 224.2 << 135.0 << 108.0;
    QTest::newRow("Picture8") << "Picture8" << 154.0 << 224.2 << 135.0 << 108.0;
    QTest::newRow("Picture9") << "Picture9" << 289.0 << 224.2 << 135.0 << 108.0;
    QTest::newRow("Picture10") << "Picture10" << 19.0 << 326.2 << 202.5 << 151.2;
    QTest::newRow("Picture11") << "Picture11" << 221.5 << 326.2 << 202.5 << 151.2;
}

void TestPrint::mapping()
{
    QFETCH(QString, object);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(double, height);
    printAndClose();
    const auto* picture = Frm_Images->frxReport1.findObject<report::PictureObject>(object);
    QVERIFY(picture);
    const long double tolerance = 1e-9L;
    QVERIFY(std::fabs(picture->left() - left) < tolerance);
    QVERIFY(std::fabs(picture->top() - top) < tolerance);
    QVERIFY(std::fabs(picture->width() - width) < tolerance);
    QVERIFY(std::fabs(picture->height() - height) < tolerance);
}

void TestPrint::previewIsModalAndMaximized()
{
    const Seen seen = printAndClose();
    QVERIFY(seen.modal);
    QVERIFY(seen.maximized);
    QVERIFY(seen.panelBlocked);
    QVERIFY(seen.dropped); // the stay-on-top windows do not cover it
    QTRY_VERIFY(!fw::Form::stayOnTopDropped());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestPrint::emptySheetPrintsPlaceholders()
{
    printAndClose();
    const report::Page* page = Frm_Images->frxReport1.preparedPage();
    QVERIFY(page);
    for (int i = 0; i < TFrm_Images::kSlotCount; ++i) {
        const auto* picture =
            dynamic_cast<const report::PictureObject*>(page->findObject(QStringLiteral("Picture%1").arg(i + 1)));
        QVERIFY(picture);
        QCOMPARE(picture->picture(), Frm_Images->SlotImages[i]->picture().image());
        QCOMPARE(picture->picture().pixel(0, 0), qRgb(0, 255, 0)); // the placeholder's dotted outline
    }
}

void TestPrint::printingTwiceGivesTheSameLayout()
{
    fixture::shoot();
    printAndClose();
    const report::Page first = *Frm_Images->frxReport1.preparedPage();
    printAndClose();
    const report::Page* second = Frm_Images->frxReport1.preparedPage();
    QCOMPARE(second->objects().size(), first.objects().size());
    for (size_t i = 0; i < first.objects().size(); ++i) {
        const auto& a = *first.objects()[i];
        const auto& b = *second->objects()[i];
        QCOMPARE(a.name(), b.name());
        QCOMPARE(a.rect(), b.rect());
    }
    // The shot is in slot 1's object.
    const auto* picture = dynamic_cast<const report::PictureObject*>(second->findObject(QStringLiteral("Picture1")));
    QCOMPARE(picture->picture(), Frm_main->image_getpic->picture().image());
}

void TestPrint::printsOnAQueue_data()
{
    // Both queues offer A4 as their default paper, and the custom-size one is the default queue.
    QTest::addColumn<QString>("printer");      // picked in the print dialog; empty: the one offered
    QTest::addColumn<QString>("paper");        // picked in the dialog's properties; empty: none
    QTest::addColumn<bool>("keepPaper");       // the properties closed with OK, or with Cancel
    QTest::addColumn<QString>("printerAfter"); // picked after the properties were closed
    QTest::addColumn<QString>("queue");        // where the job must land
    QTest::addColumn<QString>("media");
    QTest::addColumn<QSizeF>("paperPt");  // the printed page
    QTest::addColumn<double>("originPt"); // the sheet's corner from the page's corner, both ways

    const QString none;
    const QString custom = QStringLiteral("Custom.120x140mm");
    const QString own = QStringLiteral("120x140mm");
    const double printable = kPrinterMarginPt;
    QTest::newRow("offered as it is: custom size")
        << none << none << true << none << kCustomQueue << custom << kSheetPaper << 0.0;
    QTest::newRow("offered as it is: the queue's own size")
        << kOwnSizeQueue << none << true << none << kOwnSizeQueue << own << kSheetPaper << 0.0;
    QTest::newRow("A4 picked, the queue's default")
        << none << "A4" << true << none << kCustomQueue << "A4" << QSizeF(595.28, 841.89) << printable;
    QTest::newRow("Letter picked") << none << "Letter" << true << none << kCustomQueue << "Letter" << QSizeF(612, 792)
                                   << printable;
    QTest::newRow("A4 picked, then cancelled")
        << none << "A4" << false << none << kCustomQueue << custom << kSheetPaper << 0.0;
    QTest::newRow("A4 picked, then another printer")
        << none << "A4" << true << kOwnSizeQueue << kOwnSizeQueue << own << kSheetPaper << 0.0;
}

void TestPrint::printsOnAQueue()
{
    QFETCH(QString, printer);
    QFETCH(QString, paper);
    QFETCH(bool, keepPaper);
    QFETCH(QString, printerAfter);
    QFETCH(QString, queue);
    QFETCH(QString, media);
    QFETCH(QSizeF, paperPt);
    QFETCH(double, originPt);
    if (!m_cupsReady)
        QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + m_cups.reason()));

    const int before = m_cups.lastJobId(queue);
    QFile::remove(m_cups.outputPath(queue));
    QStringList steps; // what the dialog driver did, in order
    const bool closed = printFromPanel([&](QPrintDialog& dialog) {
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        if (!printer.isEmpty() && pick(printers, printer))
            steps << "printer";
        if (!paper.isEmpty()) {
            whenModal([&dialog](QWidget* w) { return w != &dialog && w->findChild<QComboBox*>("pageSizeCombo"); },
                      [&](QWidget* properties) {
                          if (pick(properties->findChild<QComboBox*>(QStringLiteral("pageSizeCombo")), paper))
                              steps << "paper";
                          auto* buttons = properties->findChild<QDialogButtonBox*>();
                          QTest::mouseClick(
                              buttons->button(keepPaper ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                              Qt::LeftButton);
                      });
            // Opens the properties, modal over the dialog, and returns once they are closed.
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("properties")), Qt::LeftButton);
        }
        if (!printerAfter.isEmpty() && pick(printers, printerAfter))
            steps << "printer after";
        pressPrint(dialog);
        steps << "accepted";
    });
    QVERIFY2(closed, qPrintable(QStringLiteral("a dialog stayed open after: ") + steps.join(", ")));

    QStringList expectedSteps;
    if (!printer.isEmpty())
        expectedSteps << "printer";
    if (!paper.isEmpty())
        expectedSteps << "paper";
    if (!printerAfter.isEmpty())
        expectedSteps << "printer after";
    QCOMPARE(steps, expectedSteps << "accepted");

    const std::optional<fixture::PrintedJob> job = m_cups.waitForJob(queue, before, std::chrono::seconds(120));
    QVERIFY2(job, qPrintable(m_cups.logTail()));
    QVERIFY2(job->state == fixture::PrintedJob::kCompleted, qPrintable(m_cups.logTail()));
    QCOMPARE(job->media, media);
    // A printer's own default may fit a page into its printable area: the job asks for 100 %.
    QCOMPARE(job->scaling, QStringLiteral("none"));
    QCOMPARE(job->name, fw::Application::title() + QStringLiteral(" - 照片组"));

    // The page as the queue wrote it: the sheet at its own size.
    const QString fault = pageFault(m_cups.outputPath(queue), paperPt, originPt);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestPrint::printsToAFileFromTheDialog()
{
    // The dialog's last entry writes a PDF file of its own; the page settings it offers for that
    // list every size Qt knows, and on accept it hands one of them to the printer, not the sheet's.
    if (!m_cupsReady)
        QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + m_cups.reason()));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    bool toFile = false;
    const bool closed = printFromPanel([&](QPrintDialog& dialog) {
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        toFile = pick(printers, printers->itemText(printers->count() - 1)) &&
                 printers->currentText().contains(QLatin1String("File"));
        dialog.findChild<QLineEdit*>(QStringLiteral("filename"))->setText(pdf);
        pressPrint(dialog);
    });
    QVERIFY(closed);
    QVERIFY(toFile);
    const QString fault = pageFault(pdf, kSheetPaper, 0);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestPrint::offersTheUsersDefault_data()
{
    // The server's default is the custom-size queue. Each row sets LPDEST, PRINTER, the "Default"
    // line of the user's lpoptions (under a home of its own) and of the system's (in a server root
    // of its own); empty: unset, no such file. "Gone" names no queue.
    QTest::addColumn<QString>("lpdest");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("userDefault");
    QTest::addColumn<QString>("systemDefault");
    QTest::addColumn<QString>("offered");
    const QString none;
    const QString gone = QStringLiteral("Gone");
    const QString own = kOwnSizeQueue;
    const QString first = kFirstQueue;
    const QString server = kCustomQueue;
    QTest::newRow("nothing chosen: the server's") << none << none << none << none << server;
    QTest::newRow("PRINTER") << none << own << none << none << own;
    QTest::newRow("PRINTER in another case") << none << own.toLower() << none << none << own;
    QTest::newRow("LPDEST before PRINTER") << own << first << none << none << own;
    QTest::newRow("the user's lpoptions") << none << none << own << none << own;
    QTest::newRow("PRINTER before the user's lpoptions") << none << first << own << none << first;
    QTest::newRow("the system's lpoptions") << none << none << none << first << first;
    QTest::newRow("the user's lpoptions before the system's") << none << none << own << first << own;
    QTest::newRow("PRINTER=lp stands for the default") << none << "lp" << own << none << own;
    // A choice that names no queue gives way to the next.
    QTest::newRow("PRINTER missing: the user's lpoptions") << none << gone << own << none << own;
    QTest::newRow("PRINTER missing: the server's") << none << gone << none << none << server;
    QTest::newRow("LPDEST missing: PRINTER") << gone << own << none << none << own;
    QTest::newRow("the user's lpoptions missing: the system's") << none << none << gone << first << first;
    QTest::newRow("the user's lpoptions missing: the server's") << none << none << gone << none << server;
}

void TestPrint::offersTheUsersDefault()
{
    QFETCH(QString, lpdest);
    QFETCH(QString, printer);
    QFETCH(QString, userDefault);
    QFETCH(QString, systemDefault);
    QFETCH(QString, offered);
    if (!m_cupsReady)
        QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + m_cups.reason()));

    QTemporaryDir home;
    QTemporaryDir serverRoot;
    QVERIFY(home.isValid() && serverRoot.isValid());
    const auto writeDefault = [](const QString& path, const QString& queue) {
        if (queue.isEmpty())
            return true;
        QFile file(path);
        // As lpoptions writes it, with an option of the queue after its name.
        return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
               file.write("# written by lpoptions\nDest Other sides=two-sided-long-edge\nDefault " + queue.toUtf8() +
                          " sides=one-sided\n") > 0;
    };
    QVERIFY(writeDefault(home.filePath(QStringLiteral(".cups/lpoptions")), userDefault));
    QVERIFY(writeDefault(serverRoot.filePath(QStringLiteral("lpoptions")), systemDefault));
    const QByteArray oldHome = qgetenv("HOME");
    const auto restore = qScopeGuard([&oldHome] {
        qputenv("HOME", oldHome);
        for (const char* name : {"LPDEST", "PRINTER", "CUPS_SERVERROOT"})
            qunsetenv(name);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(serverRoot.path()));
    for (const auto& [name, value] : {std::pair{"LPDEST", lpdest}, std::pair{"PRINTER", printer}}) {
        if (!value.isEmpty())
            qputenv(name, value.toUtf8());
    }

    QString shown;
    const bool closed = printFromPanel([&](QPrintDialog& dialog) {
        shown = dialog.findChild<QComboBox*>(QStringLiteral("printers"))->currentText();
        dialog.reject();
    });
    QVERIFY(closed);
    QCOMPARE(shown, offered);

    // lpstat finds the same one under the same settings; it finds none where a choice is missing.
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-d")});
    QVERIFY(lpstat.waitForFinished(60000));
    const QString said = QString::fromUtf8(lpstat.readAllStandardOutput()).trimmed();
    const QString prefix = QStringLiteral("system default destination: ");
    if (QStringList{lpdest, printer, userDefault, systemDefault}.contains(QStringLiteral("Gone")))
        return;
    QVERIFY2(said.startsWith(prefix), qPrintable(said));
    QCOMPARE(said.mid(prefix.size()).toLower(), offered.toLower());
}

FIXTURE_MAIN(TestPrint)
#include "tst_print.moc"
