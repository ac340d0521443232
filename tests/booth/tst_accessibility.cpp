// What a screen reader finds in the booth and the photo sheet panel: every control in the
// accessibility tree with its name, role, place on the screen and actions; pressing controls the
// way assistive technology does; and the text of a real error box.
#include "boothfixture.h"

#include "shell/framework/widgets/imagecontrol.h"
#include "shell/framework/widgets/linklabel.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QtTest>

namespace {

QWidget* windowNamed(const QString& name)
{
    if (name == QLatin1String("booth"))
        return Frm_main;
    if (name == QLatin1String("panel"))
        return Frm_Images;
    return nullptr;
}

// The window's interface and every interface below it, as a reader walks them.
void walk(QAccessibleInterface* node, QList<QAccessibleInterface*>& out)
{
    out << node;
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i))
            walk(child, out);
}

QList<QAccessibleInterface*> tree(QObject* window)
{
    QList<QAccessibleInterface*> nodes;
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window))
        walk(root, nodes);
    return nodes;
}

QList<QAccessibleInterface*> findAll(QObject* window, QAccessible::Role role, const QString& name)
{
    QList<QAccessibleInterface*> found;
    for (QAccessibleInterface* node : tree(window))
        if (node->role() == role && node->text(QAccessible::Name) == name)
            found << node;
    return found;
}

bool pressable(QAccessibleInterface* node)
{
    return node->actionInterface() &&
           node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
}

void recordErrors()
{
    fw::ErrorReport::setRecorder(
        [](QMessageBox::Icon, const QString&, const QString& text) { fixture::errors() << text; });
}

// What a reader found in a message box while it was open.
struct BoxReading
{
    bool found = false;
    QAccessible::Role role = QAccessible::NoRole;
    QString title;
    QStringList texts;   // names of its static texts
    QStringList buttons; // names of its buttons
    bool dismissed = false;
};

// Watches for the application's modal message box; once it is on the screen, reads it through its
// accessibility tree and dismisses it by pressing its button as a reader would. Gives up (closing
// whatever box is open) after a generous cap, so a box that is never found cannot hang the test.
class BoxReader : public QObject
{
public:
    explicit BoxReader(BoxReading& reading) : m_reading(reading)
    {
        m_clock.start();
        connect(&m_poll, &QTimer::timeout, this, &BoxReader::look);
        m_poll.start(5);
    }

private:
    void look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            if (m_clock.elapsed() > fixture::kSlowMs) {
                m_poll.stop();
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            }
            return;
        }
        if (m_reading.found)
            return; // pressed already; the box closes from the event loop
        m_reading.found = true;
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(box);
        m_reading.role = root->role();
        m_reading.title = root->text(QAccessible::Name);
        QAccessibleInterface* ok = nullptr;
        for (QAccessibleInterface* node : tree(box)) {
            if (node->role() == QAccessible::StaticText && !node->text(QAccessible::Name).isEmpty())
                m_reading.texts << node->text(QAccessible::Name);
            if (node->role() == QAccessible::PushButton) {
                m_reading.buttons << node->text(QAccessible::Name);
                ok = node;
            }
        }
        if (ok && pressable(ok)) {
            m_reading.dismissed = true;
            ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            box->close();
        }
    }

    BoxReading& m_reading;
    QTimer m_poll;
    QElapsedTimer m_clock;
};

// AT-SPI: what a screen reader on the desktop reads, over the accessibility bus. The walk runs in a
// child process (this executable with --atspi-walk), since the booth answers the bus from its own
// event loop while the walk waits for each answer.
struct AtspiRef
{
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& arg, const AtspiRef& ref)
{
    arg.beginStructure();
    arg << ref.service << ref.path;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, AtspiRef& ref)
{
    arg.beginStructure();
    arg >> ref.service >> ref.path;
    arg.endStructure();
    return arg;
}

} // namespace

Q_DECLARE_METATYPE(AtspiRef)

namespace {

QDBusMessage atspiCall(const QDBusConnection& bus, const AtspiRef& ref, const QString& interface, const QString& method,
                       const QVariantList& args = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(ref.service, ref.path.path(), interface, method);
    call.setArguments(args);
    return bus.call(call, QDBus::Block, fixture::kSlowMs);
}

// One line per node: role, name, and the extents on the screen, tab-separated.
void atspiWalk(const QDBusConnection& bus, const AtspiRef& ref, QTextStream& out, int depth)
{
    const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
    // The role as a reader takes it: the number of the AT-SPI role.
    const QDBusMessage role = atspiCall(bus, ref, accessible, QStringLiteral("GetRole"));
    const QDBusMessage name = atspiCall(bus, ref, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {accessible, QStringLiteral("Name")});
    const QDBusMessage extents = atspiCall(bus, ref, QStringLiteral("org.a11y.atspi.Component"),
                                           QStringLiteral("GetExtents"), {QVariant::fromValue(quint32(0))});
    int x = 0, y = 0, w = 0, h = 0;
    if (extents.type() == QDBusMessage::ReplyMessage && !extents.arguments().isEmpty()) {
        const QDBusArgument rect = extents.arguments().first().value<QDBusArgument>();
        rect.beginStructure();
        rect >> x >> y >> w >> h;
        rect.endStructure();
    }
    const QString nameText =
        name.arguments().isEmpty() ? QString() : name.arguments().first().value<QDBusVariant>().variant().toString();
    out << (role.arguments().isEmpty() ? -1 : int(role.arguments().first().toUInt())) << '\t' << nameText << '\t' << x
        << ' ' << y << ' ' << w << ' ' << h << '\n';
    if (depth > 8)
        return;
    const QDBusMessage children = atspiCall(bus, ref, accessible, QStringLiteral("GetChildren"));
    if (children.arguments().isEmpty())
        return;
    QList<AtspiRef> refs;
    children.arguments().first().value<QDBusArgument>() >> refs;
    for (const AtspiRef& child : refs)
        atspiWalk(bus, child, out, depth + 1);
}

// Walks the application of process `pid` only: on a desktop's own bus the registry lists every
// program that speaks AT-SPI.
int atspiWalkMain(const QString& address, uint pid)
{
    qDBusRegisterMetaType<AtspiRef>();
    qDBusRegisterMetaType<QList<AtspiRef>>();
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("a11y"));
    if (!bus.isConnected())
        return 2;
    const AtspiRef root{QStringLiteral("org.a11y.atspi.Registry"),
                        QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    const QDBusMessage apps =
        atspiCall(bus, root, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
    if (apps.arguments().isEmpty())
        return 3;
    QList<AtspiRef> refs;
    apps.arguments().first().value<QDBusArgument>() >> refs;
    QTextStream out(stdout);
    for (const AtspiRef& app : refs)
        if (bus.interface()->servicePid(app.service).value() == pid)
            atspiWalk(bus, app, out, 0);
    return 0;
}

enum class Effect
{
    BorderStepped,
    OverlayShown,
    SlotPicked,
    PanelShown,
    PanelHidden
};

} // namespace

Q_DECLARE_METATYPE(QAccessible::Role)
Q_DECLARE_METATYPE(Effect)

class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void controls_data();
    void controls();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void pressThroughAccessibility_data();
    void pressThroughAccessibility();
    void errorBoxIsRead_data();
    void errorBoxIsRead();
    void atSpi_data() { controls_data(); }
    void atSpi();

private:
    QStringList m_atspiLines;   // the walk of the accessibility bus, once per run
    bool m_atspiWalked = false; // tried: a walk that never found the booth is not tried again per row
};

void TestAccessibility::initTestCase()
{
    fixture::makeCatalogue(fixture::range(1, 176));
    fixture::startBooth();
    // One shot, so that the save button is on the screen too.
    fixture::shoot();
    QVERIFY(Frm_main->BtnSaveAs->isVisible());
    QVERIFY(fixture::errors().isEmpty());
}

void TestAccessibility::init()
{
    fixture::errors().clear();
    // A control that is not on the screen has no rectangle for a reader: the panel stays open.
    Frm_Images->show();
    QVERIFY(QTest::qWaitForWindowExposed(Frm_Images, fixture::kSlowMs));
}

void TestAccessibility::controls_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pressable");
    const auto button = QAccessible::PushButton;
    const auto graphic = QAccessible::Graphic;
    const auto text = QAccessible::StaticText;
    QTest::newRow("booth Image_back") << "booth"
                                      << "Image_back" << graphic << "背景" << false;
    QTest::newRow("booth Image_people") << "booth"
                                        << "Image_people" << graphic << "预览" << true;
    QTest::newRow("booth image_getpic") << "booth"
                                        << "image_getpic" << graphic << "拍好的照片" << true;
    QTest::newRow("booth Btnleft") << "booth"
                                   << "Btnleft" << button << "向后" << true;
    QTest::newRow("booth btn_setpic") << "booth"
                                      << "btn_setpic" << button << "拍照" << true;
    QTest::newRow("booth Btnright") << "booth"
                                    << "Btnright" << button << "向前" << true;
    QTest::newRow("booth bBtnstart") << "booth"
                                     << "bBtnstart" << button << "打开摄像头" << true;
    QTest::newRow("booth BBtnclose, no hint") << "booth"
                                              << "BBtnclose" << button << "关闭" << true;
    QTest::newRow("booth RzBitBtn1, not its caption") << "booth"
                                                      << "RzBitBtn1" << button << "帮助" << true;
    QTest::newRow("booth Btnshow") << "booth"
                                   << "Btnshow" << button << "打开照片组面板" << true;
    QTest::newRow("booth BtnSaveAs") << "booth"
                                     << "BtnSaveAs" << button << "另存照片" << true;
    QTest::newRow("booth LabNum, after a shot") << "booth"
                                                << "LabNum" << text << "第2 张" << false;
    QTest::newRow("booth RzURLLabel1") << "booth"
                                       << "RzURLLabel1" << text << "framebooth.example" << false;

    QTest::newRow("panel Image_back") << "panel"
                                      << "Image_back" << graphic << "背景" << false;
    QTest::newRow("panel btn_setpic") << "panel"
                                      << "btn_setpic" << button << "打印保存" << true;
    QTest::newRow("panel RzShapeButton1, hints off") << "panel"
                                                     << "RzShapeButton1" << button << "返回拍面版照" << true;
    QTest::newRow("panel Label5") << "panel"
                                  << "Label5" << text << "打印保存" << false;
    QTest::newRow("panel Label6") << "panel"
                                  << "Label6" << text << "返回继续" << false;
    QTest::newRow("panel Image1") << "panel"
                                  << "Image1" << graphic << "标志" << false;
    QTest::newRow("panel Label1") << "panel"
                                  << "Label1" << text << "Version:        1.0" << false;
    QTest::newRow("panel Label4") << "panel"
                                  << "Label4" << text << "Author:         Framebooth" << false;
    QTest::newRow("panel Label2") << "panel"
                                  << "Label2" << text << "Email:" << false;
    QTest::newRow("panel RzURLLabel2") << "panel"
                                       << "RzURLLabel2" << text << "hi@framebooth.example" << false;
    QTest::newRow("panel Label3") << "panel"
                                  << "Label3" << text << "Website:" << false;
    QTest::newRow("panel RzURLLabel1") << "panel"
                                       << "RzURLLabel1" << text << "framebooth.example" << false;
    // The slots: named as the booth's counter names them; their number hint is never a tool tip.
    for (int i = 0; i < 11; ++i)
        QTest::addRow("panel slot %d", i + 1) << "panel" << QStringLiteral("SlotImage%1").arg(i) << graphic
                                              << QStringLiteral("第 %1 张").arg(i + 1) << true;
}

void TestAccessibility::controls()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(bool, pressable);
    QWidget* form = windowNamed(window);
    QVERIFY(form);
    auto* widget = form->findChild<QWidget*>(control, Qt::FindDirectChildrenOnly);
    QVERIFY(widget);
    // A reader finds the control by its role and name, and only this one.
    const QList<QAccessibleInterface*> found = findAll(form, role, name);
    QCOMPARE(found.size(), 1);
    QAccessibleInterface* node = found.first();
    QVERIFY(node->object());
    QCOMPARE(node->object()->objectName(), control);
    QCOMPARE(node->object(), widget);
    QCOMPARE(node->rect(), widget->geometry().translated(form->pos()));
    QVERIFY(!node->state().invisible);
    QCOMPARE(node->text(QAccessible::Description), widget->toolTip()); // the hint, where it is shown
    QCOMPARE(::pressable(node), pressable);
}

void TestAccessibility::everyControlIsNamed_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("booth") << "booth";
    QTest::newRow("panel") << "panel";
}

void TestAccessibility::everyControlIsNamed()
{
    QFETCH(QString, window);
    const QList<QAccessibleInterface*> nodes = tree(windowNamed(window));
    QVERIFY(nodes.size() > 10);
    for (QAccessibleInterface* node : nodes.mid(1)) {
        if (node->role() == QAccessible::Border)
            continue; // the separator rules draw a line and say nothing
        QVERIFY2(!node->text(QAccessible::Name).isEmpty(), qPrintable(node->object()->objectName()));
        QVERIFY2(node->role() == QAccessible::PushButton || node->role() == QAccessible::Graphic ||
                     node->role() == QAccessible::StaticText,
                 qPrintable(node->object()->objectName()));
    }
}

void TestAccessibility::pressThroughAccessibility_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<int>("slot"); // the slot picked, for SlotPicked
    QTest::newRow("right arrow") << "booth" << QAccessible::PushButton << "向前" << Effect::BorderStepped << -1;
    QTest::newRow("preview image") << "booth" << QAccessible::Graphic << "预览" << Effect::OverlayShown << -1;
    QTest::newRow("result image") << "booth" << QAccessible::Graphic << "拍好的照片" << Effect::OverlayShown << -1;
    QTest::newRow("photo sheet button") << "booth" << QAccessible::PushButton << "打开照片组面板" << Effect::PanelShown
                                        << -1;
    QTest::newRow("back button, hints off")
        << "panel" << QAccessible::PushButton << "返回拍面版照" << Effect::PanelHidden << -1;
    QTest::newRow("small slot") << "panel" << QAccessible::Graphic << "第 4 张" << Effect::SlotPicked << 3;
    QTest::newRow("large slot") << "panel" << QAccessible::Graphic << "第 11 张" << Effect::SlotPicked << 10;
}

void TestAccessibility::pressThroughAccessibility()
{
    QFETCH(QString, window);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(Effect, effect);
    QFETCH(int, slot);
    frm_border->BorderIndex = 100;
    frm_border->LoadBorder();
    Frm_main->Direction = 0;
    frm_border->hide();
    Frm_Images->CurrentSlot = 0;
    frm_select->hide();
    frm_select->setBounds(0, 0, 150, 120);
    if (effect == Effect::PanelShown)
        Frm_Images->hide();

    const QList<QAccessibleInterface*> found = findAll(windowNamed(window), role, name);
    QCOMPARE(found.size(), 1);
    QVERIFY(pressable(found.first()));
    found.first()->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    switch (effect) {
    case Effect::BorderStepped:
        QTRY_COMPARE_WITH_TIMEOUT(frm_border->BorderIndex, 101, fixture::kSlowMs);
        break;
    case Effect::OverlayShown:
        QTRY_VERIFY_WITH_TIMEOUT(frm_border->isVisible(), fixture::kSlowMs);
        QCOMPARE(frm_border->pos(), Frm_main->pos() + QPoint(25, 25));
        break;
    case Effect::PanelShown:
        QTRY_VERIFY_WITH_TIMEOUT(Frm_Images->isVisible(), fixture::kSlowMs);
        break;
    case Effect::PanelHidden:
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_Images->isVisible(), fixture::kSlowMs);
        break;
    case Effect::SlotPicked: {
        QTRY_VERIFY_WITH_TIMEOUT(frm_select->isVisible(), fixture::kSlowMs);
        QCOMPARE(Frm_Images->CurrentSlot, slot);
        const fw::ImageControl* picked = Frm_Images->SlotImages[slot];
        QCOMPARE(frm_select->geometry(), picked->geometry().translated(Frm_Images->pos()));
        break;
    }
    }
    QVERIFY(fixture::errors().isEmpty());
    frm_select->hide();
}

void TestAccessibility::errorBoxIsRead_data()
{
    QTest::addColumn<QString>("raised"); // empty: a border step onto a missing border raises it
    QTest::addColumn<QString>("shown");
    QTest::newRow("text ending in a letter") << "Stream write error"
                                             << "Stream write error.";
    QTest::newRow("text ending in a full stop") << "Bitmap image is not valid."
                                                << "Bitmap image is not valid.";
    QTest::newRow("Chinese text") << "无法打开文件"
                                  << "无法打开文件.";
    QTest::newRow("from a picture button's handler") << "" << fixture::cannotOpen(98);
}

void TestAccessibility::errorBoxIsRead()
{
    QFETCH(QString, raised);
    QFETCH(QString, shown);
    fw::ErrorReport::setRecorder({}); // the real box, on the screen
    BoxReading reading;
    {
        BoxReader reader(reading);
        if (raised.isEmpty()) {
            // The step falls back by one number; with both files gone it raises.
            QVERIFY(QFile::remove(fixture::borderFolder() + QStringLiteral("/99.bmp")));
            QVERIFY(QFile::remove(fixture::borderFolder() + QStringLiteral("/98.bmp")));
            frm_border->BorderIndex = 100;
            Frm_main->Direction = 1;
            Frm_main->Btnleft->click(); // the box opens from the handler
        } else {
            fw::ErrorReport::showException(raised);
        }
    }
    recordErrors();
    if (raised.isEmpty())
        fixture::makeCatalogue(fixture::range(1, 176));
    QVERIFY(reading.found);
    QCOMPARE(reading.role, QAccessible::AlertMessage); // read out whole as it appears
    QCOMPARE(reading.title, fw::Application::title());
    QVERIFY2(reading.texts.contains(shown), qPrintable(reading.texts.join(u'|')));
    QVERIFY(!reading.buttons.isEmpty());
    QVERIFY(reading.dismissed);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestAccessibility::atSpi()
{
    QFETCH(QString, window);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, control);
    QFETCH(QString, name);
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no session bus: the accessibility bus is read by the run under a session bus");
    if (!m_atspiWalked) {
        m_atspiWalked = true;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, fixture::kSlowMs);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // The booth joins the registry a moment after it starts, and on a busy machine the
        // accessibility bus itself may not take connections yet: walk again until it is there.
        QElapsedTimer clock;
        clock.start();
        int walkStatus = 0;
        while (m_atspiLines.isEmpty() && clock.elapsed() < fixture::kSlowMs) {
            if (walkStatus != 0)
                QTest::qWait(100); // the bus is still starting: ask again shortly
            QProcess walker;
            walker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            walker.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--atspi-walk"), reply.arguments().value(0).toString(),
                          QString::number(QCoreApplication::applicationPid())});
            QVERIFY(walker.waitForStarted(fixture::kSlowMs));
            // The booth answers the walk from its event loop meanwhile.
            QTRY_COMPARE_WITH_TIMEOUT(walker.state(), QProcess::NotRunning, 120000);
            // 2: the bus took no connection; 3: its registry did not answer.
            walkStatus = walker.exitCode();
            if (walkStatus == 0)
                m_atspiLines = QString::fromUtf8(walker.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        }
        QVERIFY2(!m_atspiLines.isEmpty(),
                 qPrintable(QStringLiteral("the booth never appeared on the accessibility bus (last walk: status %1)")
                                .arg(walkStatus)));
    }
    // AT-SPI's numbers for push button, image and label.
    const QMap<QAccessible::Role, int> atspiRoles{
        {QAccessible::PushButton, 43}, {QAccessible::Graphic, 27}, {QAccessible::StaticText, 29}};
    QWidget* form = windowNamed(window);
    auto* widget = form->findChild<QWidget*>(control, Qt::FindDirectChildrenOnly);
    QVERIFY(widget);
    const QRect onScreen = widget->geometry().translated(form->pos());
    const QString expected = QStringLiteral("%1\t%2\t%3 %4 %5 %6")
                                 .arg(atspiRoles.value(role))
                                 .arg(name)
                                 .arg(onScreen.x())
                                 .arg(onScreen.y())
                                 .arg(onScreen.width())
                                 .arg(onScreen.height());
    QVERIFY2(m_atspiLines.count(expected) == 1, qPrintable(expected + u'\n' + m_atspiLines.join(u'\n')));
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--atspi-walk") == 0) {
        QCoreApplication app(argc, argv);
        return atspiWalkMain(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toUInt());
    }
    // Under a session bus the booth speaks AT-SPI whether or not a screen reader is running.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    fw::Application app(argc, argv);
    TestAccessibility test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accessibility.moc"
