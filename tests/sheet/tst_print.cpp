// The panel's print button: the eleven slots mapped onto the report page, then the preview,
// modal over the other windows.
#include "../booth/boothfixture.h"

#include "sheet/report/pictureobject.h"
#include "sheet/report/report.h"

#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cmath>

namespace {

struct Seen
{
    bool modal = false;
    bool maximized = false;
    bool dropped = false;
    bool panelBlocked = false;
};

// Presses the print button and closes the preview once it is open, noting what was seen.
Seen printAndClose()
{
    Seen seen;
    QTimer::singleShot(300, Frm_Images, [&seen] {
        QWidget* preview = QApplication::activeModalWidget();
        if (!preview)
            return;
        seen.modal = preview->windowModality() == Qt::ApplicationModal;
        seen.maximized = preview->isMaximized();
        seen.dropped = fw::Form::stayOnTopDropped();
        seen.panelBlocked = QGuiApplication::modalWindow() == preview->windowHandle();
        preview->close();
    });
    Frm_Images->btn_setpicClick();
    return seen;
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
};

void TestPrint::initTestCase()
{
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

FIXTURE_MAIN(TestPrint)
#include "tst_print.moc"
