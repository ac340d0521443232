// The report template, its object model and the preview window.
#include "tst_reportfixture.h"

#include "sheet/report/imageexport.h"
#include "sheet/report/memolayout.h"
#include "sheet/report/memoobject.h"
#include "sheet/report/pageview.h"
#include "sheet/report/pictureobject.h"
#include "sheet/report/previewwindow.h"
#include "sheet/report/printing.h"
#include "shell/framework/files/error.h"
#include "shell/framework/widgets/errorreport.h"
#include "shell/framework/widgets/savepicturedialog.h"

#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace sheetfixture;

// QtTest runs the slots in the order declared here and feeds each test the rows of its `_data`
// partner. Each row starts from a newly loaded sheet. Checks on the preview run in two stages:
// `showAndInspect` hands the open window to a lambda, which copies values into locals, and the
// assertions follow once the window is closed, because a failed QVERIFY inside the lambda would
// only leave the lambda and let the test go on.
class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storedPictures_data();
    void storedPictures();
    void storedMemo();
    void findObject_data();
    void findObject();
    void invalidTemplate_data();
    void invalidTemplate();

    void placement_data();
    void placement();
    void memoLayout_data();
    void memoLayout();

    void previewOpensMaximizedAndModal();
    void showReportTwice();
    void previewZoom();
    void previewExport_data();
    void previewExport();
    void previewExportError_data();
    void previewExportError();
    void printDialogGetsPaper();
    void printPage();

private:
    // One folder serves the whole run, so a file written by one row is still there for the next.
    QTemporaryDir m_dir;
    // The member outlives a single row, and `memoLayout` and `showReportTwice` change its objects,
    // so tests rely on `init` loading it again.
    report::Report m_report;
};

// QtTest calls this before every data row, not once per test function, so a change made by one row
// does not reach the next.
void TestReport::init()
{
    loadSheet(m_report);
}

// Runs after every row, also when a check failed and returned early. The hook and the recorder are
// set through static functions and outlive the test, while the recorders installed here capture a
// local `errors` list by reference. Left in place, they would write to a list that is gone.
void TestReport::cleanup()
{
    report::PreviewWindow::setShownHook({});
    fw::ErrorReport::setRecorder({});
}

// A row carries only the index into `sheetSlots()`, and `storedPictures` looks the entry up again.
// The row name tells which object failed and whether it holds a shot or a placeholder: a slot
// without a valid `shotColour` counts as a placeholder.
void TestReport::storedPictures_data()
{
    QTest::addColumn<int>("slot");
    for (int i = 0; i < int(sheetSlots().size()); ++i) {
        const Slot& slot = sheetSlots()[std::size_t(i)];
        QTest::addRow("%s %s", slot.object, slot.shotColour.isValid() ? "shot" : "placeholder") << i;
    }
}

void TestReport::storedPictures()
{
    QFETCH(int, slot);
    const Slot& expected = sheetSlots()[std::size_t(slot)];
    const auto* picture = m_report.findObject<report::PictureObject>(QLatin1String(expected.object));
    QVERIFY(picture);
    // Scaled to fit with its shape kept, from the object's top-left corner.
    QCOMPARE(picture->pictureRect(), pictureRect(expected));
    // An object it overlaps lies in the row above and is drawn before it, or in the row below and
    // drawn after it: the lower row covers the bottom of the upper one.
    const auto& objects = m_report.page().objects();
    // The page's object list is in drawing order, so the position found here stands for when the
    // picture is painted.
    const auto at = std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == picture; });
    int overlaps = 0;
    for (auto other = objects.begin(); other != objects.end(); ++other) {
        // QRectF::intersects is false for rectangles that only share an edge, so side-by-side
        // neighbours are skipped: one ending at x = 154 does not overlap one starting there. Rows
        // do overlap: with tops at 20.2 and 122.2 and a height of 108, the upper one ends at
        // 128.2, 6 units into the lower.
        if (other == at || !(*other)->rect().intersects(picture->rect()))
            continue;
        ++overlaps;
        // Both comparisons must agree: earlier in the list exactly when higher on the page. Two
        // overlapping objects with the same top would fail in the row of whichever comes later in
        // the list, so moving objects in the template can break this without any change to their
        // order.
        QVERIFY2((other < at) == ((*other)->rect().top() < picture->rect().top()), qPrintable((*other)->name()));
    }
    // Without this the loop would also pass for a picture that overlaps nothing, having checked no
    // order at all.
    QVERIFY(overlaps > 0);
}

void TestReport::storedMemo()
{
    // One line of text on the paper, below every picture.
    const auto* memo = m_report.findObject<report::MemoObject>(QStringLiteral("Memo1"));
    QVERIFY(memo);
    // Page and objects share units of 1/96 inch, so the paper of 120 x 140 mm is about 453.5 x
    // 529.1 units.
    QVERIFY(QRectF(QPointF(0, 0), m_report.page().sizeUnits()).contains(memo->rect()));
    for (const Slot& slot : sheetSlots())
        QVERIFY2(memo->rect().top() >= double(slot.top + slot.height), slot.object);
    const report::MemoLayout layout = report::layoutMemo(*memo);
    QCOMPARE(layout.lines.size(), std::size_t(1));
    const report::MemoLine& line = layout.lines.front();
    // The line must hold the whole text: together with the count of one, this shows that nothing
    // was wrapped or cut off.
    QCOMPARE(line.text, memo->text());
    QVERIFY(memo->rect().contains(line.baseline));
    // `baseline.x()` is where the line starts, so adding its width gives the right end, which may
    // touch the edge of the memo but not pass it.
    QVERIFY(line.baseline.x() + line.width <= memo->rect().right());
}

// The rows fix two rules of the lookup: case is ignored, and the whole name must match, so
// "picture" finds nothing although several names begin with it.
void TestReport::findObject_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found"); // empty when nothing is found
    QTest::newRow("lower case") << "picture1"
                                << "Picture1";
    QTest::newRow("exact case") << "Picture1"
                                << "Picture1";
    QTest::newRow("upper case, two digits") << "PICTURE11"
                                            << "Picture11";
    QTest::newRow("memo") << "memo1"
                          << "Memo1";
    QTest::newRow("beyond the last picture") << "picture12"
                                             << "";
    QTest::newRow("prefix of a name") << "picture"
                                      << "";
}

void TestReport::findObject()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    const report::ReportObject* object = m_report.findObject(name);
    // A missing object becomes a null QString, which compares equal to the empty string in the
    // `found` column.
    QCOMPARE(object ? object->name() : QString(), found);
    if (found.startsWith(QLatin1String("Picture")))
        QVERIFY(m_report.findObject<report::PictureObject>(name));
    // The typed lookup must give null when the name exists but belongs to another class, rather
    // than cast the memo to a picture.
    if (found == QLatin1String("Memo1"))
        QVERIFY(!m_report.findObject<report::PictureObject>(name));
}

// `reason` is only a fragment that the error message must contain, so the wording around it may
// change. Where an object is at fault, the fragment is mostly its name or the offending key or
// value.
void TestReport::invalidTemplate_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    const QByteArray page = R"({"name":"Page1","paperWidth":120,"paperHeight":140,"objects":[%1]})";
    // Puts the given objects into the `%1` of an otherwise valid page and wraps it in a report, so
    // that the objects are the only thing left to reject.
    const auto withObjects = [&](const char* objects) {
        return QByteArray(R"({"name":"r","pages":[)") + QByteArray(page).replace("%1", objects) + "]}";
    };
    QTest::newRow("not JSON") << QByteArray("{\"name\": ") << "at offset";
    QTest::newRow("no page") << QByteArray(R"({"name":"r","pages":[]})") << "exactly one page";
    QTest::newRow("two pages") << (QByteArray(R"({"name":"r","pages":[)") + QByteArray(page).replace("%1", "") + "," +
                                   QByteArray(page).replace("%1", "") + "]}")
                               << "exactly one page";
    QTest::newRow("unknown object type") << withObjects(R"({"type":"barcode","name":"Barcode1"})") << "Barcode1";
    QTest::newRow("object without name") << withObjects(R"({"type":"memo"})") << "no name";
    // The two names differ in case and the objects in type. They still clash, because `findObject`
    // ignores case and could not tell them apart.
    QTest::newRow("name used twice, case aside")
        << withObjects(R"({"type":"memo","name":"Memo1"},{"type":"picture","name":"MEMO1"})") << "used twice";
    // The number is quoted, so it is a JSON string: the loader must refuse it rather than convert
    // it.
    QTest::newRow("geometry not a number") << withObjects(R"({"type":"memo","name":"Memo1","left":"10"})") << "left";
    QTest::newRow("unknown colour") << withObjects(R"({"type":"memo","name":"Memo1","color":"#12"})") << "colour";
    QTest::newRow("unknown alignment") << withObjects(R"({"type":"memo","name":"Memo1","hAlign":"middle"})")
                                       << "middle";
}

void TestReport::invalidTemplate()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    report::Report report;
    // QFAIL returns from the function and the catch takes fw::Error alone, so an exception of an
    // unrelated type is not accepted as a proper rejection.
    try {
        report.loadTemplate(json);
        QFAIL("the template was accepted");
    } catch (const fw::Error& error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
}

// With the aspect kept, the smaller of the two ratios sets the scale. For 240 x 180 in the small
// object these are 135/240 = 0.5625 and 108/180 = 0.6, giving 135 x 101.25. In the large one
// 202.5/240 = 0.84375 and 151.2/180 = 0.84, so there the height decides and the width becomes
// 201.6.
void TestReport::placement_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRectF>("object");
    QTest::addColumn<bool>("stretched");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<bool>("centered");
    QTest::addColumn<QRectF>("expected");
    const QRectF small(19, 20.2, 135, 108);
    const QRectF large(19, 326.2, 202.5, 151.2);
    QTest::newRow("shot fills the width of a small object")
        << QSize(240, 180) << small << true << true << false << QRectF(19, 20.2, 135, 101.25);
    QTest::newRow("shot fills the height of a large object")
        << QSize(240, 180) << large << true << true << false << QRectF(19, 326.2, 201.6, 151.2);
    // 150 x 120 and 225 x 168 have the same shape as their objects, both scaled by 0.9, so no
    // strip stays free.
    QTest::newRow("placeholder fills its object") << QSize(150, 120) << small << true << true << false << small;
    QTest::newRow("large placeholder fills its object") << QSize(225, 168) << large << true << true << false << large;
    // The scaled height of 101.25 leaves 6.75 of the 108 units free, and half of that, 3.375, goes
    // above the picture.
    QTest::newRow("centred") << QSize(240, 180) << small << true << true << true
                             << QRectF(19, 20.2 + 3.375, 135, 101.25);
    QTest::newRow("stretched without aspect") << QSize(240, 180) << small << true << false << false << small;
    // Unstretched, one pixel counts as one unit and the rectangle may reach beyond the object: 240
    // is wider than 135.
    QTest::newRow("natural size") << QSize(240, 180) << small << false << true << false << QRectF(19, 20.2, 240, 180);
}

void TestReport::placement()
{
    QFETCH(QSize, picture);
    QFETCH(QRectF, object);
    QFETCH(bool, stretched);
    QFETCH(bool, keepAspect);
    QFETCH(bool, centered);
    QFETCH(QRectF, expected);
    report::PictureObject pictureObject(QStringLiteral("Picture1"));
    pictureObject.setGeometry(object.left(), object.top(), object.width(), object.height());
    pictureObject.setStretched(stretched);
    pictureObject.setKeepAspectRatio(keepAspect);
    pictureObject.setCentered(centered);
    // Until a picture is set there is nothing to place, and the rectangle is null whatever the
    // flags say.
    QVERIFY(pictureObject.pictureRect().isNull());
    // QImage-style scaling to a size ignores the aspect ratio by default, so the picture has
    // exactly the row's size.
    pictureObject.setPicture(shot(Qt::red).scaled(picture));
    QCOMPARE(pictureObject.pictureRect(), expected);
}

// The memo is 139.84 units wide and keeps a gap of 2 on either side, which leaves 135.84 for text.
// The long address does not fit and breaks after the slashes, while the short one stays whole. A
// `left` of -1 switches `memoLayout` to checking the right end.
void TestReport::memoLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hAlign");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<qreal>("left"); // where the first line starts, or -1 for right-aligned
    const qreal gap = 2;
    QTest::newRow("address wraps after the scheme")
        << "https://framebooth.example.org" << int(report::MemoObject::HAlign::Left)
        << QStringList{"https://", "framebooth.example.org"} << 22.68 + gap;
    QTest::newRow("short text stays on one line")
        << "www.example.org" << int(report::MemoObject::HAlign::Left) << QStringList{"www.example.org"} << 22.68 + gap;
    QTest::newRow("line break in the text")
        << "Version:\n1.0" << int(report::MemoObject::HAlign::Left) << QStringList{"Version:", "1.0"} << 22.68 + gap;
    QTest::newRow("right-aligned") << "1.0" << int(report::MemoObject::HAlign::Right) << QStringList{"1.0"} << -1.0;
}

void TestReport::memoLayout()
{
    QFETCH(QString, text);
    QFETCH(int, hAlign);
    QFETCH(QStringList, lines);
    QFETCH(qreal, left);
    auto* memo = m_report.findObject<report::MemoObject>(QStringLiteral("Memo1"));
    memo->setText(text);
    memo->setHAlign(report::MemoObject::HAlign(hAlign));
    const report::MemoLayout layout = report::layoutMemo(*memo);
    QStringList found;
    for (const report::MemoLine& line : layout.lines)
        found << line.text;
    QCOMPARE(found, lines);
    // Safe to take after the comparison above, since each row expects at least one line.
    const report::MemoLine& first = layout.lines.front();
    // For right-aligned text the start depends on the font, so the end is checked instead: 22.68 +
    // 139.84 - 2 = 160.52, the memo's right edge less the gap.
    if (left >= 0)
        QCOMPARE(first.baseline.x(), left);
    else
        QVERIFY(qAbs(first.baseline.x() + first.width - (22.68 + 139.84 - 2)) < 1e-6);
    // 10 pt Arial: the first baseline lies one ascent (about 12 units) below the top gap.
    QVERIFY(first.baseline.y() > 502.68 + 1 + 11 && first.baseline.y() < 502.68 + 1 + 13);
    // 10 pt is 13.33 units at 96 to the inch. The layout's font is that size times
    // `kMemoFontScale`, rounded because QFont takes whole pixel sizes.
    QCOMPARE(layout.font.pixelSize(), qRound(10 * 96.0 / 72 * report::kMemoFontScale));
}

void TestReport::previewOpensMaximizedAndModal()
{
    bool maximized = false, modal = false, visible = false, isActiveModal = false;
    QRect geometry;
    QStringList texts;
    qreal zoom = 0;
    showAndInspect(m_report, [&](report::PreviewWindow& window) {
        maximized = window.windowState().testFlag(Qt::WindowMaximized);
        modal = window.windowModality() == Qt::ApplicationModal && window.isModal();
        visible = window.isVisible();
        isActiveModal = QApplication::activeModalWidget() == &window;
        geometry = window.frameGeometry();
        zoom = window.zoom();
        // The export actions are left out here, and the text of the export button is collected
        // below. That button is looked up as a plain QWidget, so its text is read through the
        // property system.
        for (QAction* action : window.findChildren<QAction*>()) {
            if (!action->text().isEmpty() && !action->objectName().startsWith(QLatin1String("export")))
                texts << action->text();
        }
        for (QWidget* button : window.findChildren<QWidget*>(QStringLiteral("export")))
            texts << button->property("text").toString();
    });
    QVERIFY(maximized);
    QVERIFY(modal);
    QVERIFY(visible);
    QVERIFY(isActiveModal);
    // The frame is compared with the area the screen leaves to windows, without panels or docks,
    // so the result depends on the platform really maximizing the window.
    QCOMPARE(geometry, QGuiApplication::primaryScreen()->availableGeometry());
    QCOMPARE(zoom, 1.0);
    for (const char* text : {"打印", "导出", "放大", "缩小", "整页", "100%", "关闭"})
        QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
    // Closed again: nothing modal remains and showReport has returned.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestReport::showReportTwice()
{
    // Opens the preview, grabs just the page's rectangle without the surroundings, and returns
    // once the window is closed again.
    const auto shownPage = [this] {
        QImage shown;
        showAndInspect(m_report, [&](report::PreviewWindow& window) {
            shown = window.pageView().grab(window.pageView().pageRect()).toImage();
        });
        return shown;
    };
    const QImage first = shownPage();
    QVERIFY(!first.isNull());
    // The prepared page must still exist after the preview has closed, since callers read it then.
    const report::Page* prepared = m_report.preparedPage();
    QVERIFY(prepared);
    QCOMPARE(shownPage(), first);

    // The second request prepares the page anew from the template as it is now.
    m_report.findObject<report::PictureObject>(QStringLiteral("picture2"))->setPicture(shot(QColor(0x10, 0xA0, 0xA0)));
    const QImage changed = shownPage();
    QVERIFY(changed != first);
    const QRectF picture2 = pictureRect(sheetSlots()[1]);
    // The 6 units taken off each side keep the sample clear of the picture's border. The page is
    // shown at zoom 1.0, hence 96 dots to the inch. The same area averaged white in the first
    // image, so the colour can only come from the picture set in between.
    QVERIFY(colourDistance(averageColour(changed, picture2.adjusted(6, 6, -6, -6), 96), QColor(0x10, 0xA0, 0xA0)) <= 2);
    QVERIFY(colourDistance(averageColour(first, picture2.adjusted(6, 6, -6, -6), 96), Qt::white) <= 2);
}

// The steps build on one another within a single window: zooming out starts from the 1.25 reached
// before, and the last action returns to 1.0 from the fitted zoom.
void TestReport::previewZoom()
{
    QSize atStart, zoomedIn, whole;
    qreal zoomIn = 0, zoomOut = 0, fit = 0, actual = 0;
    QSize viewport;
    showAndInspect(m_report, [&](report::PreviewWindow& window) {
        const auto trigger = [&](const char* name) { window.findChild<QAction*>(QLatin1String(name))->trigger(); };
        atStart = window.pageView().pageRect().size();
        trigger("zoomIn");
        zoomIn = window.zoom();
        zoomedIn = window.pageView().pageRect().size();
        trigger("zoomOut");
        zoomOut = window.zoom();
        trigger("wholePage");
        fit = window.zoom();
        whole = window.pageView().sizeHint();
        viewport = window.findChild<QScrollArea*>()->viewport()->size();
        trigger("actualSize");
        actual = window.zoom();
    });
    QCOMPARE(atStart, QSize(454, 530)); // 453.5 x 529.1 units, whole pixels
    QCOMPARE(zoomIn, 1.25);
    // Sizes are rounded up from the exact page, not from the size shown before: 453.54 x 1.25 =
    // 566.9 gives 567 and 529.13 x 1.25 = 661.4 gives 662. Scaling the already rounded 530 would
    // have given 663.
    QCOMPARE(zoomedIn, QSize(567, 662));
    QCOMPARE(zoomOut, 1.0);
    QVERIFY(fit != 1.0);
    QVERIFY(whole.width() <= viewport.width() && whole.height() <= viewport.height());
    // Together with the line above this means the largest zoom that fits: at least one side fills
    // the viewport, give or take a pixel lost to rounding.
    QVERIFY(whole.width() >= viewport.width() - 1 || whole.height() >= viewport.height() - 1);
    QCOMPARE(actual, 1.0);
}

// The two rows without a suffix expect the export to add its own, `.jpg` or `.html`. `magic` holds
// the first bytes of the format, so a file of the right name with other content fails. Only the
// RTF export reports progress, 11 steps for the 11 pictures.
void TestReport::previewExport_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("fileName"); // as answered in the save dialog
    QTest::addColumn<QString>("written");  // the file that must appear
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<int>("steps"); // progress reported on the way: one per picture of the page
    QTest::newRow("PDF") << "exportPDF"
                         << "sheet.pdf"
                         << "sheet.pdf" << QByteArray("%PDF-1.4") << 0;
    QTest::newRow("JPEG without suffix") << "exportJPEG"
                                         << "sheet"
                                         << "sheet.jpg" << QByteArray("\xFF\xD8\xFF") << 0;
    QTest::newRow("RTF") << "exportRTF"
                         << "sheet.rtf"
                         << "sheet.rtf" << QByteArray("{\\rtf1") << 11;
    QTest::newRow("HTML without suffix") << "exportHTML"
                                         << "page"
                                         << "page.html" << QByteArray("<!DOCTYPE html>") << 0;
    QTest::newRow("BMP") << "exportBMP"
                         << "sheet.bmp"
                         << "sheet.bmp" << QByteArray("BM") << 0;
}

void TestReport::previewExport()
{
    QFETCH(QString, action);
    QFETCH(QString, fileName);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    QFETCH(int, steps);
    QStringList errors;
    fw::ErrorReport::setRecorder([&](QMessageBox::Icon, const QString&, const QString& text) { errors << text; });
    const QString target = m_dir.filePath(written);
    // The folder is shared by all rows, so an old file of this name could otherwise pass for the
    // new one.
    QFile::remove(target);
    // Supplies the save dialog's answer in advance, so no dialog waits for input.
    fw::SavePictureDialog::setNextFileName(m_dir.filePath(fileName));
    QList<QList<QVariant>> progress;
    showAndInspect(m_report, [&](report::PreviewWindow& window) {
        QSignalSpy spy(&window, &report::PreviewWindow::exportProgressed);
        window.findChild<QAction*>(action)->trigger();
        // Triggering the action only queues the export. This delivers the queued calls for the
        // window at once; without it the spy would be read before the export had run.
        QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall); // the export runs from the event loop
        // The spy ends with the lambda, so its recorded signals are copied out as a plain list.
        progress = spy;
    });
    QCOMPARE(errors, QStringList());
    QCOMPARE(progress.size(), steps);
    // The count must run from (1, 11) to (11, 11) without a gap or a repeat. For formats without
    // progress the loop has nothing to do.
    for (int i = 0; i < progress.size(); ++i)
        QCOMPARE(progress[i], (QList<QVariant>{i + 1, steps}));
    QFile file(target);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(target));
    QVERIFY(file.read(magic.size()) == magic);
}

// An empty file name stands for a cancelled dialog, which must pass in silence. A folder that does
// not exist makes the writing fail, which must be reported exactly once.
void TestReport::previewExportError_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("reported");
    QTest::newRow("cancelled") << "" << false;
    QTest::newRow("folder missing") << "missing/sheet.pdf" << true;
}

void TestReport::previewExportError()
{
    QFETCH(QString, fileName);
    QFETCH(bool, reported);
    QStringList errors;
    fw::ErrorReport::setRecorder([&](QMessageBox::Icon, const QString&, const QString& text) { errors << text; });
    // Joining an empty name to the folder would give the folder's own path, which is not empty and
    // would no longer mean cancelled.
    const QString target = fileName.isEmpty() ? QString() : m_dir.filePath(fileName);
    fw::SavePictureDialog::setNextFileName(target);
    bool stillOpen = false;
    showAndInspect(m_report, [&](report::PreviewWindow& window) {
        window.findChild<QAction*>(QStringLiteral("exportPDF"))->trigger();
        QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall); // the export runs from the event loop
        // Neither a cancelled nor a failed export may close the preview.
        stillOpen = window.isVisible();
    });
    QVERIFY(stillOpen);
    QCOMPARE(errors.size(), reported ? 1 : 0);
    if (reported)
        QVERIFY2(errors.front().contains(target), qPrintable(errors.front()));
}

void TestReport::printDialogGetsPaper()
{
    QSizeF paper;
    QMarginsF margins;
    bool fullPage = false;
    bool dialogSeen = false;
    showAndInspect(m_report, [&](report::PreviewWindow& window) {
        // Has to be queued before the print action is triggered: the dialog blocks inside
        // `trigger()`, and the timer fires from the dialog's own event loop. If another window is
        // in front, nothing is read and `dialogSeen` stays false.
        QTimer::singleShot(0, &window, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                dialogSeen = true;
                paper = dialog->printer()->pageLayout().fullRect(QPageLayout::Millimeter).size();
                margins = dialog->printer()->pageLayout().margins(QPageLayout::Millimeter);
                fullPage = dialog->printer()->fullPage();
                // Without this the dialog would stay open and `trigger()` would not return.
                dialog->reject();
            }
        });
        window.findChild<QAction*>(QStringLiteral("print"))->trigger();
    });
    QVERIFY(dialogSeen);
    // The comparison allows for rounding, as page sizes may pass through points on their way: 120
    // mm is 340.16 pt.
    QVERIFY2(qAbs(paper.width() - 120) < 0.01 && qAbs(paper.height() - 140) < 0.01,
             qPrintable(QStringLiteral("%1 x %2").arg(paper.width()).arg(paper.height())));
    QCOMPARE(margins, QMarginsF(0, 0, 0, 0));
    // With full page set, painting starts at the paper's corner and not at that of the printable
    // area, which the placing of the sheet depends on.
    QVERIFY(fullPage);
}

void TestReport::printPage()
{
    // Printing to a PDF file, read back at 300 dpi: the page must land at its place on the paper.
    QPrinter printer(QPrinter::HighResolution);
    report::configurePrinter(printer, m_report.page(), m_report.settings(), m_report.name());
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(pdf);
    QString error;
    QVERIFY2(report::printPage(printer, m_report.page(), &error), qPrintable(error));
    QProcess raster;
    // pdftoppm adds ".png" to the output name, and `-singlefile` keeps it from adding a page
    // number, so the image is "printed.pdf.png". Where the tool is not installed the test fails,
    // it is not skipped.
    raster.start(QStringLiteral("pdftoppm"), {"-r", "300", "-png", "-singlefile", pdf, pdf});
    QVERIFY(raster.waitForFinished(60000));
    QCOMPARE(raster.exitCode(), 0);
    const QImage page(pdf + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    for (const Slot& slot : sheetSlots()) {
        if (!slot.shotColour.isValid())
            continue;
        // The rectangle is in units of 1/96 inch and is converted with the 300 dpi of the raster:
        // the 6 units left out on each side are 18.75 pixels.
        const QColor found = averageColour(page, pictureRect(slot).adjusted(6, 6, -6, -6), 300);
        QVERIFY2(colourDistance(found, slot.shotColour) <= 6, slot.object);
    }
    // The rectangle is the memo's. At 300 dpi it covers about 437 x 59 pixels, so more than some
    // 500 of them must be dark: enough to show that text was printed there, though not which text.
    QVERIFY(fraction(page, QRectF(22.68, 502.68, 139.84, 18.9), 300, isDark) > 0.02);
}

// Creates a QApplication, which the widgets and dialogs need, and runs the slots. The moc include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
