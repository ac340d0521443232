// What a screen reader finds in the booth and the photo sheet panel: every control in the
// accessibility tree with its name, role, place on the screen and actions; pressing controls the
// way assistive technology does; and the text of a real error box.
#include "boothfixture.h"

#include "booth/f_getpic.h"
#include "sheet/report/previewwindow.h"
#include "shell/framework/widgets/imagecontrol.h"
#include "shell/framework/widgets/linklabel.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

QWidget* windowNamed(const QString& name)
{
    if (name == QLatin1String("booth"))
        return Frm_main;
    if (name == QLatin1String("panel"))
        return Frm_Images;
    if (name == QLatin1String("border"))
        return frm_border;
    if (name == QLatin1String("marker"))
        return frm_select;
    if (name == QLatin1String("compositor"))
        return Frm_main->Compositor;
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

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

QString atspiText(const QDBusConnection& bus, const AtspiRef& ref, const QString& property)
{
    const QDBusMessage reply = atspiCall(bus, ref, QStringLiteral("org.freedesktop.DBus.Properties"),
                                         QStringLiteral("Get"), {kAccessible, property});
    return reply.arguments().isEmpty() ? QString()
                                       : reply.arguments().first().value<QDBusVariant>().variant().toString();
}

// The role as a reader takes it: the number of the AT-SPI role.
int atspiRole(const QDBusConnection& bus, const AtspiRef& ref)
{
    const QDBusMessage role = atspiCall(bus, ref, kAccessible, QStringLiteral("GetRole"));
    return role.arguments().isEmpty() ? -1 : int(role.arguments().first().toUInt());
}

QList<AtspiRef> atspiChildren(const QDBusConnection& bus, const AtspiRef& ref)
{
    QList<AtspiRef> refs;
    const QDBusMessage children = atspiCall(bus, ref, kAccessible, QStringLiteral("GetChildren"));
    if (!children.arguments().isEmpty())
        children.arguments().first().value<QDBusArgument>() >> refs;
    return refs;
}

// The names of the node's actions, as its Action interface lists them; none without one.
QStringList atspiActions(const QDBusConnection& bus, const AtspiRef& ref)
{
    const QDBusMessage reply =
        atspiCall(bus, ref, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions"));
    QStringList names;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return names;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString name, description, keys;
        list.beginStructure();
        list >> name >> description >> keys;
        list.endStructure();
        names << name;
    }
    list.endArray();
    return names;
}

// One line per node: role, name, the extents on the screen, description and actions, tab-separated.
void atspiWalk(const QDBusConnection& bus, const AtspiRef& ref, QTextStream& out, int depth)
{
    const QDBusMessage extents = atspiCall(bus, ref, QStringLiteral("org.a11y.atspi.Component"),
                                           QStringLiteral("GetExtents"), {QVariant::fromValue(quint32(0))});
    int x = 0, y = 0, w = 0, h = 0;
    if (extents.type() == QDBusMessage::ReplyMessage && !extents.arguments().isEmpty()) {
        const QDBusArgument rect = extents.arguments().first().value<QDBusArgument>();
        rect.beginStructure();
        rect >> x >> y >> w >> h;
        rect.endStructure();
    }
    out << atspiRole(bus, ref) << '\t' << atspiText(bus, ref, QStringLiteral("Name")) << '\t' << x << ' ' << y << ' '
        << w << ' ' << h << '\t' << atspiText(bus, ref, QStringLiteral("Description")) << '\t'
        << atspiActions(bus, ref).join(u',') << '\n';
    if (depth > 8)
        return;
    for (const AtspiRef& child : atspiChildren(bus, ref))
        atspiWalk(bus, child, out, depth + 1);
}

// The first node below `ref` (itself included) of the role and name.
std::optional<AtspiRef> atspiFind(const QDBusConnection& bus, const AtspiRef& ref, int role, const QString& name,
                                  int depth = 0)
{
    if (atspiRole(bus, ref) == role && atspiText(bus, ref, QStringLiteral("Name")) == name)
        return ref;
    if (depth > 8)
        return std::nullopt;
    for (const AtspiRef& child : atspiChildren(bus, ref))
        if (std::optional<AtspiRef> found = atspiFind(bus, child, role, name, depth + 1))
            return found;
    return std::nullopt;
}

// The applications on the bus that belong to process `pid`: on a desktop's own bus the registry
// lists every program that speaks AT-SPI.
QList<AtspiRef> atspiApplications(const QDBusConnection& bus, uint pid)
{
    const AtspiRef root{QStringLiteral("org.a11y.atspi.Registry"),
                        QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    QList<AtspiRef> apps;
    for (const AtspiRef& app : atspiChildren(bus, root))
        if (bus.interface()->servicePid(app.service).value() == pid)
            apps << app;
    return apps;
}

// What the child process does: 0 done, 2 the bus took no connection, 3 the booth is not on it,
// 4 the node to press was not found.
int atspiMain(const QStringList& args)
{
    qDBusRegisterMetaType<AtspiRef>();
    qDBusRegisterMetaType<QList<AtspiRef>>();
    QDBusConnection bus = QDBusConnection::connectToBus(args.value(1), QStringLiteral("a11y"));
    if (!bus.isConnected())
        return 2;
    const QList<AtspiRef> apps = atspiApplications(bus, args.value(2).toUInt());
    if (apps.isEmpty())
        return 3;
    QTextStream out(stdout);
    if (args.value(0) == QLatin1String("--atspi-walk")) {
        for (const AtspiRef& app : apps)
            atspiWalk(bus, app, out, 0);
        return 0;
    }
    // --atspi-press: the first action of the node of that role and name in the window of that name;
    // prints how long the call took to answer.
    for (const AtspiRef& app : apps) {
        for (const AtspiRef& window : atspiChildren(bus, app)) {
            if (atspiText(bus, window, QStringLiteral("Name")) != args.value(3))
                continue;
            const std::optional<AtspiRef> node = atspiFind(bus, window, args.value(4).toInt(), args.value(5));
            if (!node)
                continue;
            QElapsedTimer clock;
            clock.start();
            const QDBusMessage reply = atspiCall(bus, *node, QStringLiteral("org.a11y.atspi.Action"),
                                                 QStringLiteral("DoAction"), {QVariant::fromValue(qint32(0))});
            out << (reply.type() == QDBusMessage::ReplyMessage ? "replied " : "no reply ") << clock.elapsed() << '\n';
            return 0;
        }
    }
    return 4;
}

// The address of the accessibility bus, empty when the session bus does not tell it.
QString atspiAddress()
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        QDBus::Block, fixture::kSlowMs);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
}

// Starts this executable as the reader over the accessibility bus; the booth answers it from its
// event loop meanwhile.
void startReader(QProcess& reader, const QStringList& args)
{
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(QCoreApplication::applicationFilePath(), args);
}

// Runs the reader to its end and returns what it printed; `status` is its exit code. The booth
// joins the registry a moment after it starts, and on a busy machine the accessibility bus itself
// may not take connections yet: the reader runs again while either is missing (2, 3).
QByteArray runReader(const QStringList& args, int& status)
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (status == 2 || status == 3)
            QTest::qWait(100); // the bus is still starting: ask again shortly
        QProcess reader;
        QSignalSpy finished(&reader, &QProcess::finished);
        startReader(reader, args);
        status = finished.wait(120000) ? reader.exitCode() : -1;
        if (status == 0)
            return reader.readAllStandardOutput();
    } while ((status == 2 || status == 3) && clock.elapsed() < fixture::kSlowMs);
    return {};
}

bool haveSessionBus()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// AT-SPI's numbers for the roles the booth shows.
int atspiRoleOf(QAccessible::Role role)
{
    static const QMap<QAccessible::Role, int> roles{{QAccessible::PushButton, 43},
                                                    {QAccessible::Graphic, 27},
                                                    {QAccessible::StaticText, 29},
                                                    {QAccessible::Link, 88},
                                                    {QAccessible::Window, 23}};
    return roles.value(role, -1);
}

// Where a link's press sends its address: the desktop's handler, taken over for the test.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    UrlRecorder()
    {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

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
    void windows_data();
    void windows();
    void linkOpens_data();
    void linkOpens();
    void dialogAfterAnswer_data();
    void dialogAfterAnswer();
    void pressThroughAccessibility_data();
    void pressThroughAccessibility();
    void errorBoxIsRead_data();
    void errorBoxIsRead();
    void atSpi_data() { controls_data(); }
    void atSpi();
    void atSpiWindows_data() { windows_data(); }
    void atSpiWindows();
    void atSpiReadsEachOnce();

private:
    void walkOnce();
    static QString lineStart(int role, const QString& name, QRect onScreen);
    QStringList linesStartingWith(const QString& start) const;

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
    // The overlay on the preview, and the marker at a place of its own beside the panel.
    Frm_main->Image_peopleClick();
    QVERIFY(QTest::qWaitForWindowExposed(frm_border, fixture::kSlowMs));
    frm_select->setBounds(0, 0, 150, 120);
    frm_select->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm_select, fixture::kSlowMs));
    // The checks of the accessibility bus read one walk of it.
    if (QByteArray(QTest::currentTestFunction()).startsWith("atSpi")) {
        if (!haveSessionBus())
            QSKIP("no session bus: the accessibility bus is read by the run under a session bus");
        walkOnce();
    }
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
    const auto link = QAccessible::Link;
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
                                       << "RzURLLabel1" << link << "framebooth.example" << true;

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
                                       << "RzURLLabel2" << link << "hi@framebooth.example" << true;
    QTest::newRow("panel Label3") << "panel"
                                  << "Label3" << text << "Website:" << false;
    QTest::newRow("panel RzURLLabel1") << "panel"
                                       << "RzURLLabel1" << link << "framebooth.example" << true;
    // The slots: named as the booth's counter names them; their number hint is never a tool tip.
    for (int i = 0; i < 11; ++i)
        QTest::addRow("panel slot %d", i + 1) << "panel" << QStringLiteral("SlotImage%1").arg(i) << graphic
                                              << QStringLiteral("第 %1 张").arg(i + 1) << true;
    // The pictures of the overlay and the marker.
    QTest::newRow("border Image_border") << "border"
                                         << "Image_border" << graphic << "当前边框" << false;
    QTest::newRow("marker Image1") << "marker"
                                   << "Image1" << graphic << "选中框" << false;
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
    // The hint, where it is shown and says more than the name: a reader says each text once.
    const QString hint = widget->toolTip();
    QCOMPARE(node->text(QAccessible::Description), hint == name ? QString() : hint);
    QCOMPARE(::pressable(node), pressable);
}

void TestAccessibility::everyControlIsNamed_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("separators"); // the rules, which say nothing
    QTest::newRow("booth") << "booth" << QStringList();
    QTest::newRow("panel") << "panel" << QStringList{QStringLiteral("Panel1"), QStringLiteral("Panel2")};
    QTest::newRow("border") << "border" << QStringList();
    QTest::newRow("marker") << "marker" << QStringList();
    QTest::newRow("compositor") << "compositor" << QStringList();
}

void TestAccessibility::everyControlIsNamed()
{
    QFETCH(QString, window);
    QFETCH(QStringList, separators);
    QWidget* form = windowNamed(window);
    QVERIFY(form);
    const QList<QAccessibleInterface*> nodes = tree(form);
    QVERIFY(nodes.size() > 1);
    QStringList rules;
    for (QAccessibleInterface* node : nodes) {
        const QString name = node->text(QAccessible::Name);
        const QString what = node->object()->objectName();
        // Nothing is read twice: a description says more than the name.
        QVERIFY2(node->text(QAccessible::Description) != name || name.isEmpty(), qPrintable(what));
        if (node == nodes.first())
            continue;
        if (node->role() == QAccessible::Separator) {
            rules << what;
            continue;
        }
        QVERIFY2(!name.isEmpty(), qPrintable(what));
        QVERIFY2(node->role() == QAccessible::PushButton || node->role() == QAccessible::Graphic ||
                     node->role() == QAccessible::StaticText || node->role() == QAccessible::Link,
                 qPrintable(what));
    }
    QCOMPARE(rules, separators);
}

void TestAccessibility::windows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name"); // empty: the program's title
    QTest::newRow("booth") << "booth"
                           << "";
    QTest::newRow("border") << "border"
                            << "边框";
    QTest::newRow("panel") << "panel"
                           << "照片组面板";
    QTest::newRow("marker") << "marker"
                            << "选中标记";
    QTest::newRow("compositor") << "compositor"
                                << "拍照合成";
}

void TestAccessibility::windows()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QWidget* form = windowNamed(window);
    QVERIFY(form);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(form);
    QVERIFY(root);
    QCOMPARE(root->role(), QAccessible::Window);
    QCOMPARE(root->text(QAccessible::Name), name.isEmpty() ? fw::Application::title() : name);
    // Each window's name is its own.
    for (const char* other : {"booth", "border", "panel", "marker", "compositor"}) {
        QWidget* otherForm = windowNamed(QLatin1String(other));
        if (otherForm != form)
            QVERIFY2(QAccessible::queryAccessibleInterface(otherForm)->text(QAccessible::Name) !=
                         root->text(QAccessible::Name),
                     other);
    }
}

void TestAccessibility::linkOpens_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("booth web address") << "booth"
                                       << "RzURLLabel1"
                                       << "framebooth.example" << QUrl(QStringLiteral("http://framebooth.example"));
    QTest::newRow("panel e-mail address")
        << "panel"
        << "RzURLLabel2"
        << "hi@framebooth.example" << QUrl(QStringLiteral("mailto:hi@framebooth.example"));
    QTest::newRow("panel web address") << "panel"
                                       << "RzURLLabel1"
                                       << "framebooth.example" << QUrl(QStringLiteral("http://framebooth.example"));
}

void TestAccessibility::linkOpens()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QUrl, url);
    QWidget* form = windowNamed(window);
    auto* link = form->findChild<fw::LinkLabel*>(control);
    QVERIFY(link);
    UrlRecorder desktop;
    QSignalSpy opened(link, &fw::LinkLabel::opened);
    if (haveSessionBus()) {
        // Pressed as a screen reader on the desktop presses it: over the accessibility bus.
        const QString address = atspiAddress();
        QVERIFY(!address.isEmpty());
        int status = 0;
        const QByteArray answer =
            runReader({QStringLiteral("--atspi-press"), address, QString::number(QCoreApplication::applicationPid()),
                       QAccessible::queryAccessibleInterface(form)->text(QAccessible::Name),
                       QString::number(atspiRoleOf(QAccessible::Link)), name},
                      status);
        QCOMPARE(status, 0);
        QVERIFY2(answer.startsWith("replied "), answer.constData());
    } else {
        const QList<QAccessibleInterface*> found = findAll(form, QAccessible::Link, name);
        QCOMPARE(found.size(), 1);
        QVERIFY(pressable(found.first()));
        found.first()->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    // Opened as a click opens it: the desktop gets the address, and the link shows it was visited.
    QTRY_COMPARE_WITH_TIMEOUT(desktop.opened, QList<QUrl>{url}, fixture::kSlowMs);
    QCOMPARE(opened.size(), 1);
    QVERIFY(link->visited());
}

void TestAccessibility::dialogAfterAnswer_data()
{
    QTest::addColumn<bool>("overBus");        // pressed over the accessibility bus, else in this process
    QTest::addColumn<QStringList>("presses"); // pressed in turn: the preview's button, then its menu's item
    QTest::addColumn<QString>("dialog");      // the class of the dialog the last press opens
    const QStringList print{QStringLiteral("打印")};
    QTest::newRow("print button, in process") << false << print << "QPrintDialog";
    QTest::newRow("print button, over the accessibility bus") << true << print << "QPrintDialog";
    QTest::newRow("export menu's PDF item, in process")
        << false << QStringList{QStringLiteral("导出"), QStringLiteral("PDF")} << "QFileDialog";
}

// The preview's buttons pressed as a reader presses them: each press is answered before the dialog
// it opens appears, not once the dialog has closed.
void TestAccessibility::dialogAfterAnswer()
{
    QFETCH(bool, overBus);
    QFETCH(QStringList, presses);
    QFETCH(QString, dialog);
    if (overBus && !haveSessionBus())
        QSKIP("no session bus: the accessibility bus is read by the run under a session bus");
    const QString address = overBus ? atspiAddress() : QString();
    QVERIFY(!overBus || !address.isEmpty());
    QProcess reader;
    QStringList readerArgs;
    int pressed = 0;                // in process: how many of the presses were made
    bool pressing = false;          // in process: inside a press
    bool dialogDuringPress = false; // in process: the dialog opened before the press returned
    bool dialogSeen = false;
    bool answeredWhileOpen = false; // over the bus: the answer came while the dialog was open
    QByteArray answer;              // what the reader printed
    QTimer poll;
    QElapsedTimer clock;
    // Presses the next control of `presses` where it is found below `root`.
    const auto pressNext = [&](QObject* root) {
        for (QAccessibleInterface* node : tree(root)) {
            if (node->text(QAccessible::Name) != presses.value(pressed) || !pressable(node))
                continue;
            ++pressed;
            pressing = true;
            node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            pressing = false;
            return;
        }
    };
    report::PreviewWindow::setShownHook([&](report::PreviewWindow& preview) {
        clock.start();
        poll.callOnTimeout(&preview, [&, window = &preview] {
            QWidget* modal = QApplication::activeModalWidget();
            QWidget* shown = modal && modal->inherits(dialog.toLatin1().constData()) ? modal : nullptr;
            QWidget* popup = QApplication::activePopupWidget();
            const bool ended = reader.state() == QProcess::NotRunning;
            if (ended && answer.isEmpty())
                answer = reader.readAllStandardOutput().trimmed();
            const bool answered = answer.startsWith("replied ");
            if (shown && !dialogSeen) {
                dialogSeen = true;
                dialogDuringPress = pressing;
                clock.restart();
            }
            // The dialog stays open until the answer is there, or a generous cap has passed.
            if (shown && (!overBus || answered || clock.elapsed() > fixture::kSlowMs)) {
                answeredWhileOpen = overBus && answered;
                static_cast<QDialog*>(shown)->reject();
                return;
            }
            if (shown)
                return;
            if (popup && (dialogSeen || clock.elapsed() > fixture::kSlowMs)) {
                popup->close(); // a menu item pressed by a reader leaves its menu open
                return;
            }
            if (dialogSeen || clock.elapsed() > fixture::kSlowMs) {
                poll.stop();
                window->close();
                return;
            }
            // The booth or the preview not on the bus yet (2, 3, 4): the reader asks again.
            if (overBus && ended && answer.isEmpty())
                startReader(reader, readerArgs);
            // From a timer of its own: a press that opened its dialog inside would stop this one.
            if (!overBus && popup && pressed < presses.size())
                QTimer::singleShot(0, popup, [&, popup] { pressNext(popup); });
        });
        poll.start(5);
        if (overBus) {
            readerArgs = QStringList{QStringLiteral("--atspi-press"),
                                     address,
                                     QString::number(QCoreApplication::applicationPid()),
                                     preview.windowTitle(),
                                     QString::number(atspiRoleOf(QAccessible::PushButton)),
                                     presses.first()};
            startReader(reader, readerArgs);
            return;
        }
        pressNext(&preview);
    });
    Frm_Images->btn_setpicClick();
    report::PreviewWindow::setShownHook({});
    QVERIFY(dialogSeen);
    if (overBus) {
        QSignalSpy finished(&reader, &QProcess::finished);
        QVERIFY(reader.state() == QProcess::NotRunning || finished.wait(120000));
        if (answer.isEmpty())
            answer = reader.readAllStandardOutput().trimmed();
        QVERIFY2(answeredWhileOpen, answer.constData());
        qInfo("the press was answered in %s ms", answer.mid(8).constData());
    } else {
        QCOMPARE(pressed, presses.size());
        QVERIFY(!dialogDuringPress);
    }
    QVERIFY(fixture::errors().isEmpty());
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

// The walk of the accessibility bus, once per run; under a session bus only.
void TestAccessibility::walkOnce()
{
    if (m_atspiWalked) {
        QVERIFY2(!m_atspiLines.isEmpty(), "the booth never appeared on the accessibility bus");
        return;
    }
    m_atspiWalked = true;
    const QString address = atspiAddress();
    QVERIFY(!address.isEmpty());
    int status = 0;
    m_atspiLines = QString::fromUtf8(runReader({QStringLiteral("--atspi-walk"), address,
                                                QString::number(QCoreApplication::applicationPid())},
                                               status))
                       .split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(
        !m_atspiLines.isEmpty(),
        qPrintable(
            QStringLiteral("the booth never appeared on the accessibility bus (last walk: status %1)").arg(status)));
}

// The start of a walk's line: role, name and extents.
QString TestAccessibility::lineStart(int role, const QString& name, QRect onScreen)
{
    return QStringLiteral("%1\t%2\t%3 %4 %5 %6\t")
        .arg(role)
        .arg(name)
        .arg(onScreen.x())
        .arg(onScreen.y())
        .arg(onScreen.width())
        .arg(onScreen.height());
}

QStringList TestAccessibility::linesStartingWith(const QString& start) const
{
    QStringList lines;
    std::copy_if(m_atspiLines.cbegin(), m_atspiLines.cend(), std::back_inserter(lines),
                 [&](const QString& line) { return line.startsWith(start); });
    return lines;
}

void TestAccessibility::atSpi()
{
    QFETCH(QString, window);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(bool, pressable);
    QWidget* form = windowNamed(window);
    auto* widget = form->findChild<QWidget*>(control, Qt::FindDirectChildrenOnly);
    QVERIFY(widget);
    const QString expected = lineStart(atspiRoleOf(role), name, widget->geometry().translated(form->pos()));
    const QStringList lines = linesStartingWith(expected);
    QVERIFY2(lines.size() == 1, qPrintable(expected + u'\n' + m_atspiLines.join(u'\n')));
    // What a reader can do with it: a pressable control's first action is the press.
    const QString actions = lines.first().section(u'\t', 4);
    QVERIFY2(actions.isEmpty() != pressable, qPrintable(lines.first()));
}

void TestAccessibility::atSpiWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QWidget* form = windowNamed(window);
    const QString title = name.isEmpty() ? fw::Application::title() : name;
    // A hidden window (the compositor between shots) is listed too, with no place on the screen.
    const QString expected = form->isVisible()
                                 ? lineStart(atspiRoleOf(QAccessible::Window), title, form->frameGeometry())
                                 : QStringLiteral("%1\t%2\t").arg(atspiRoleOf(QAccessible::Window)).arg(title);
    QVERIFY2(linesStartingWith(expected).size() == 1, qPrintable(expected + u'\n' + m_atspiLines.join(u'\n')));
}

// Over the whole walk: no text is read twice, no picture is unnamed, no window is a mere filler, and
// the photo sheet's two rules are separators.
void TestAccessibility::atSpiReadsEachOnce()
{
    const int filler = 30;
    const int separator = 50;
    const int image = atspiRoleOf(QAccessible::Graphic);
    int separators = 0;
    for (const QString& line : std::as_const(m_atspiLines)) {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 5);
        const int role = fields[0].toInt();
        const QString& name = fields[1];
        const QString& description = fields[3];
        QVERIFY2(description.isEmpty() || description != name, qPrintable(line));
        QVERIFY2(role != image || !name.isEmpty(), qPrintable(line));
        QVERIFY2(role != filler, qPrintable(line));
        separators += role == separator ? 1 : 0;
    }
    QCOMPARE(separators, 2);
}

int main(int argc, char** argv)
{
    if (argc >= 4 && (qstrcmp(argv[1], "--atspi-walk") == 0 || qstrcmp(argv[1], "--atspi-press") == 0)) {
        QCoreApplication app(argc, argv);
        return atspiMain(QCoreApplication::arguments().mid(1));
    }
    // Under a session bus the booth speaks AT-SPI whether or not a screen reader is running.
    if (haveSessionBus())
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    fw::Application app(argc, argv);
    TestAccessibility test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accessibility.moc"
