// Windows of the framework on a real X server: placement, show and close behaviour, the white
// colour key, stay-on-top windows under modal boxes, form creation and the default error report.
#include "xhelpers.h"

#include "shell/framework/files/error.h"
#include "shell/framework/widgets/application.h"
#include "shell/framework/widgets/errorreport.h"
#include "shell/framework/widgets/form.h"
#include "shell/framework/widgets/imagecontrol.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

struct Shown
{
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

// A form that counts the mouse presses that reach it.
class CountingForm : public fw::Form
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A form whose create handler records what it could see, or throws.
class ProbeForm : public fw::Form
{
public:
    static inline ProbeForm** variable = nullptr;
    static inline QStringList log;
    bool sawItself = false;
    bool throwInCreate = false;

    void FormCreate() override
    {
        sawItself = variable && *variable == this;
        log << objectName();
        if (throwInCreate)
            throw fw::Error(QStringLiteral("Cannot open file \"/x/176.bmp\". No such file or directory"));
    }
};

class ThrowingForm : public ProbeForm
{
public:
    ThrowingForm() { throwInCreate = true; }
};

QImage halves(QSize size, QRgb left, QRgb right)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(left);
    QPainter(&image).fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), QColor(right));
    return image;
}

} // namespace

class TestForms : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void placement_data();
    void placement();
    void showBringsToFront();
    void closeRequests();
    void colourKeyPassesClicksThroughWhite();
    void colourKeyFollowsContent();
    void stayOnTopDropsUnderModalBox();
    void createFormOrderAndVariables();
    void exceptionFromHandlerIsReported();
    void closingTheMainFormEndsTheLoop(); // last: it ends the event loop of the test

private:
    QList<Shown> m_shown;
};

void TestForms::init()
{
    m_shown.clear();
    fw::ErrorReport::setRecorder([this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        m_shown.append({icon, caption, text});
    });
}

void TestForms::cleanup()
{
    fw::ErrorReport::setRecorder(nullptr);
}

void TestForms::placement_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<bool>("onTop");
    QTest::newRow("booth") << QRect(242, 206, 613, 446) << false;
    QTest::newRow("overlay") << QRect(267, 231, 241, 181) << true;
    QTest::newRow("compositor") << QRect(578, 230, 240, 180) << true;
    QTest::newRow("panel") << QRect(160, 96, 754, 576) << true;
}

void TestForms::placement()
{
    QFETCH(QRect, bounds);
    QFETCH(bool, onTop);
    fw::Form form;
    form.setStayOnTop(onTop);
    form.setBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    form.show();
    QVERIFY(xtest::waitExposed(&form));
    QCOMPARE(form.geometry(), bounds);
    QCOMPARE(form.frameGeometry(), bounds); // borderless: no frame at all
    QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    QCOMPARE(form.minimumSize(), bounds.size()); // not sizeable
    QCOMPARE(form.maximumSize(), bounds.size());

    // The X server agrees on where the window is.
    xcb_connection_t* c = xtest::connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const fw::x11::Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(form.winId()), screen->root, 0, 0), nullptr));
    QVERIFY(reply);
    QCOMPARE(QPoint(reply->dst_x, reply->dst_y), bounds.topLeft());
}

void TestForms::showBringsToFront()
{
    fw::Form a, b;
    a.setBounds(100, 100, 200, 200);
    b.setBounds(150, 150, 200, 200);
    a.show();
    b.show();
    QVERIFY(xtest::waitExposed(&a) && xtest::waitExposed(&b));
    QVERIFY(xtest::stackIndex(&b) > xtest::stackIndex(&a)); // the one shown last is in front

    a.hide();
    a.show(); // showing a hidden window brings it to the front
    QVERIFY(xtest::waitExposed(&a));
    QTRY_VERIFY(xtest::stackIndex(&a) > xtest::stackIndex(&b));

    b.show(); // showing a visible window changes nothing
    QVERIFY(xtest::stackIndex(&a) > xtest::stackIndex(&b));
}

void TestForms::closeRequests()
{
    fw::Form other;
    other.setBounds(10, 10, 50, 50);
    other.show();
    QVERIFY(xtest::waitExposed(&other));
    QVERIFY(!other.close()); // any other window only hides
    QVERIFY(!other.isVisible());

    class Refusing : public fw::Form
    {
    public:
        bool FormCloseQuery() override { return false; }
    } refusing;
    refusing.setMainForm(true);
    refusing.show();
    QVERIFY(!refusing.close());
    QVERIFY(refusing.isVisible());
}

void TestForms::colourKeyPassesClicksThroughWhite()
{
    CountingForm below;
    below.setBounds(300, 300, 200, 100);
    below.show();
    QVERIFY(xtest::waitExposed(&below));

    fw::Form keyed;
    keyed.setBounds(300, 300, 200, 100);
    auto* image = new fw::ImageControl(&keyed);
    image->setGeometry(0, 0, 200, 100);
    int keyedClicks = 0;
    connect(image, &fw::ImageControl::clicked, this, [&] { ++keyedClicks; });
    image->setPicture(fw::Picture(halves(QSize(200, 100), qRgb(255, 255, 255), qRgb(200, 30, 30))));
    keyed.setColorKey(true);
    keyed.show();
    QVERIFY(xtest::waitExposed(&keyed));
    QVERIFY(xtest::stackIndex(&keyed) > xtest::stackIndex(&below));

    xtest::click(300 + 50, 350); // white: reaches the window beneath
    QTRY_COMPARE(below.presses, 1);
    QCOMPARE(keyedClicks, 0);

    xtest::click(300 + 150, 350); // coloured: the keyed window takes it
    QTRY_COMPARE(keyedClicks, 1);
    QCOMPARE(below.presses, 1);
}

void TestForms::colourKeyFollowsContent()
{
    fw::Form keyed;
    keyed.setBounds(0, 0, 100, 50);
    auto* image = new fw::ImageControl(&keyed);
    image->setGeometry(0, 0, 100, 50);
    image->setPicture(fw::Picture(halves(QSize(100, 50), qRgb(255, 255, 255), qRgb(0, 0, 255))));
    keyed.setColorKey(true);
    QVERIFY(!keyed.mask().contains(QPoint(10, 10)));
    QVERIFY(keyed.mask().contains(QPoint(90, 10)));

    image->setPicture(fw::Picture(halves(QSize(100, 50), qRgb(0, 0, 255), qRgb(255, 255, 255))));
    QVERIFY(keyed.mask().contains(QPoint(10, 10)));
    QVERIFY(!keyed.mask().contains(QPoint(90, 10)));

    QImage nearWhite(100, 50, QImage::Format_RGB32);
    nearWhite.fill(qRgb(254, 255, 255)); // only exact white is keyed
    image->setPicture(fw::Picture(nearWhite));
    QVERIFY(keyed.mask().contains(QPoint(50, 25)));
}

void TestForms::stayOnTopDropsUnderModalBox()
{
    fw::Form booth;
    booth.setBounds(100, 100, 400, 300);
    booth.show();
    fw::Form onTop;
    onTop.setStayOnTop(true);
    onTop.setBounds(150, 150, 200, 150);
    onTop.show();
    QVERIFY(xtest::waitExposed(&booth) && xtest::waitExposed(&onTop));
    QVERIFY(!fw::Form::stayOnTopDropped());

    bool droppedWhileOpen = false;
    bool flagWhileOpen = true;
    bool boxInFront = false;
    bool boxShown = false;
    // Runs once the box's own event loop runs, and looks once the box is on the screen.
    QTimer::singleShot(0, &onTop, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        boxShown = xtest::waitExposed(box);
        droppedWhileOpen = fw::Form::stayOnTopDropped();
        flagWhileOpen = onTop.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        boxInFront = xtest::stackIndex(box) > xtest::stackIndex(&onTop);
        box->accept();
    });
    QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("modal"));
    box.exec();

    QVERIFY(boxShown);
    QVERIFY(droppedWhileOpen);
    QVERIFY(!flagWhileOpen);
    QVERIFY(boxInFront);
    QTRY_VERIFY(!fw::Form::stayOnTopDropped());
    QVERIFY(onTop.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(xtest::stackIndex(&onTop) > xtest::stackIndex(&booth));
}

void TestForms::createFormOrderAndVariables()
{
    auto* app = fw::Application::instance();
    QVERIFY(app);
    ProbeForm* first = nullptr;
    ProbeForm* second = nullptr;
    ProbeForm::log.clear();

    ProbeForm::variable = &first;
    app->createForm(first);
    first->setObjectName(QStringLiteral("first"));
    ProbeForm::variable = &second;
    ThrowingForm* thrower = nullptr;
    ProbeForm::variable = reinterpret_cast<ProbeForm**>(&thrower);
    app->createForm(thrower);
    ProbeForm::variable = &second;
    app->createForm(second);

    QVERIFY(first->sawItself);
    QVERIFY(thrower->sawItself);
    QVERIFY(second->sawItself);
    QCOMPARE(app->mainForm(), first);
    QVERIFY(first->isMainForm());
    QVERIFY(!second->isMainForm());

    // The create handler's error is shown once, and the window exists and works.
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].icon, QMessageBox::Critical);
    QCOMPARE(m_shown[0].text, QStringLiteral("Cannot open file \"/x/176.bmp\". No such file or directory."));
    QCOMPARE(m_shown[0].caption, fw::Application::title());
    thrower->setBounds(0, 0, 30, 30);
    thrower->show();
    QVERIFY(xtest::waitExposed(thrower));
    thrower->hide();
}

// The last resort for code outside the controls' own guard: an exception that leaves a call the
// event loop delivers is shown, and the loop goes on. (A call delivered with an input event would
// unwind through Qt's input handling, which is built without exceptions and leaks there: the
// controls catch their handlers' exceptions before any Qt frame.)
void TestForms::exceptionFromHandlerIsReported()
{
    fw::Form form;
    int before = 0;
    const auto failingCall = [&] {
        ++before; // state changed before the exception remains
        throw fw::Error(QStringLiteral("Stream write error"));
    };
    QMetaObject::invokeMethod(&form, failingCall, Qt::QueuedConnection);
    QTRY_COMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QStringLiteral("Stream write error."));
    QCOMPARE(m_shown[0].icon, QMessageBox::Critical);
    QCOMPARE(before, 1);

    QMetaObject::invokeMethod(&form, failingCall, Qt::QueuedConnection); // the event loop went on
    QTRY_COMPARE(m_shown.size(), 2);
    QCOMPARE(before, 2);
}

void TestForms::closingTheMainFormEndsTheLoop()
{
    fw::Form main;
    main.setMainForm(true);
    QSignalSpy closed(&main, &fw::Form::closed);
    main.show();
    QVERIFY(xtest::waitExposed(&main));
    QTimer::singleShot(0, &main, [&] { main.close(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
    watchdog.start(xtest::kSlowMs);
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!main.isVisible());
}

int main(int argc, char** argv)
{
    fw::Application app(argc, argv);
    TestForms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forms.moc"
