// The keyboard reaches the booth again after every dialog and window of the program closes, with
// or without a window manager: keys go through the X server to whichever window has the X input
// focus, so the program itself must give it back when nobody else does.

#include "../booth/boothfixture.h"
#include "sheet/report/previewwindow.h"
#include "wmhelpers.h"
#include "xhelpers.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>

#include <functional>

namespace {

using xtest::kSlowMs;

xcb_connection_t* connection()
{
    return xtest::connection();
}

xcb_window_t windowId(const QWidget* widget)
{
    return static_cast<xcb_window_t>(widget->windowHandle() ? widget->windowHandle()->winId() : 0);
}

// The window that has the X input focus, and whether that window is `widget`'s or lies inside it
// (a window manager may hand the focus to a frame's child of its own).
xcb_window_t inputFocus()
{
    const fw::x11::Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
    return reply ? reply->focus : xcb_window_t(XCB_NONE);
}

bool hasInputFocus(const QWidget* widget)
{
    xcb_flush(connection());
    return widget->isVisible() && inputFocus() == windowId(widget);
}

// Text typed through the X server into whichever window has the focus.
void typeText(const QString& text)
{
    xcb_flush(connection());
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), text});
}

// The folder the booth is started in, where its save dialog opens and a shot saved by a bare name
// lands: one of the test's own, since the dialog never opens in the program folder.
QString startFolder()
{
    static const QTemporaryDir folder;
    return folder.path();
}

// Closes the dialog that has the keyboard by a key; a name given is typed over its file name box
// first.
void closeDialog(const QString& typedName, const QString& key)
{
    if (!typedName.isEmpty()) {
        xtest::key(QStringLiteral("ctrl+a"));
        typeText(typedName);
    }
    xtest::key(key);
}

// A real click on the middle of a control, through the X server.
void clickOn(const QWidget* control)
{
    const QPoint centre = control->mapToGlobal(control->rect().center());
    xtest::click(centre.x(), centre.y());
}

// The X input focus to `window`, as a person at the desktop gives it: through the window manager
// (as its taskbar asks), once it has handled what the program asked of it before, or without one
// by the server's own request; then the program sees it.
bool focusWindow(QWidget* window)
{
    if (!wm::property32(wm::root(), "_NET_SUPPORTING_WM_CHECK").empty()) {
        if (!wm::windowManagerSettled())
            return false;
        wm::askWindowManager(windowId(window), "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
    } else {
        xcb_set_input_focus(connection(), XCB_INPUT_FOCUS_PARENT, windowId(window), XCB_CURRENT_TIME);
        xcb_flush(connection());
    }
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window && hasInputFocus(window); },
                           kSlowMs);
}

fw::GlyphButton* boothButton(const QString& name)
{
    return Frm_main->findChild<fw::GlyphButton*>(name);
}

// A modal dialog runs its own event loop inside the handler that opened it, so a test that opens
// one cannot go on with its own statements until the dialog has closed. The steps are driven from
// the event loop instead: each waits for its condition, then acts, whichever loop is running then.
QString name(const QObject* object)
{
    if (!object)
        return QStringLiteral("none");
    return QString::fromLatin1(object->metaObject()->className()) + u' ' + object->objectName();
}

class Script : public QObject
{
public:
    struct Step
    {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    // Runs the steps; empty when all of them happened, else what did not.
    QString run(std::vector<Step> steps)
    {
        m_steps = std::move(steps);
        m_next = 0;
        m_failure.clear();
        m_done = m_steps.empty();
        m_since.start();
        connect(&m_timer, &QTimer::timeout, this, &Script::tick, Qt::UniqueConnection);
        m_timer.start(5);
        const bool ended = QTest::qWaitFor([this] { return m_done; }, kSlowMs * int(m_steps.size() + 1));
        m_timer.stop();
        if (!ended)
            return QStringLiteral("the steps did not end");
        return m_failure;
    }

private:
    void tick()
    {
        if (m_done)
            return;
        const Step& step = m_steps[m_next];
        if (step.ready && !step.ready()) {
            if (m_since.elapsed() > kSlowMs) {
                m_failure = QStringLiteral("never happened: %1 (modal %2, active %3, focus %4)")
                                .arg(step.what, name(QApplication::activeModalWidget()),
                                     name(QApplication::activeWindow()), name(QApplication::focusWidget()));
                m_done = true;
                // Unwind every open dialog, so the test gets its turn again.
                for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i)
                    QApplication::activeModalWidget()->close();
            }
            return;
        }
        ++m_next;
        m_since.start();
        m_done = m_next == m_steps.size();
        // The act may open a dialog, whose loop runs the next ticks.
        if (step.act)
            step.act();
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    QString m_failure;
    bool m_done = false;
    QElapsedTimer m_since;
    QTimer m_timer;
};

// The modal window on top once it is shown and has the keyboard, so that keys sent now reach it.
template <class T> bool modalUp()
{
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    return modal && modal->isVisible() && QApplication::activeWindow() == modal && hasInputFocus(modal);
}

bool noModal()
{
    return QApplication::activeModalWidget() == nullptr;
}

} // namespace

class FocusTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boothDialogs_data();
    void boothDialogs();
    void panel_data();
    void panel();
    void panelShownAndHiddenAtOnce();
    void previewDialogs_data();
    void previewDialogs();

private:
    // The booth with the X input focus and its focus on `button`.
    bool focusBooth(const QString& button);
    bool openPanel();
};

void FocusTest::initTestCase()
{
    QVERIFY(QDir::setCurrent(startFolder()));
    fixture::makeCatalogue(fixture::range(170, 190));
    fixture::makeSounds(true);
    fixture::startBooth();
    // At start the booth has the keyboard, on the photo sheet button, although the overlay shown
    // with it asked for the keyboard too.
    QTRY_VERIFY_WITH_TIMEOUT(hasInputFocus(Frm_main) && QApplication::activeWindow() == Frm_main, kSlowMs);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), boothButton(QStringLiteral("Btnshow")), kSlowMs);
    // Real message boxes from here on: they are what must give the keyboard back.
    fw::ErrorReport::setRecorder(nullptr);
    // A shot shows the compositor for a moment; it never takes the keyboard from the booth (on a
    // loaded machine under a window manager the keyboard could stay with it, hidden, for good).
    bool compositorActive = false;
    const QMetaObject::Connection watch =
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [&compositorActive](QWindow* window) {
            compositorActive |= window && window == Frm_main->Compositor->windowHandle();
        });
    fixture::shoot();
    disconnect(watch);
    QVERIFY(Frm_main->BtnSaveAs->isVisible());
    QVERIFY(!compositorActive);
    QCOMPARE(QApplication::activeWindow(), Frm_main);
}

void FocusTest::init()
{
    QFile::remove(startFolder() + QStringLiteral("/focus-shot.bmp"));
    QFile::remove(fixture::folder() + QStringLiteral("/focus-sheet.pdf"));
    QTRY_VERIFY_WITH_TIMEOUT(noModal(), kSlowMs);
    QVERIFY(QTest::qWaitForWindowExposed(Frm_main, kSlowMs));
}

void FocusTest::cleanup()
{
    // Whatever a failed case left open goes away, so the next case starts at the booth.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        QCoreApplication::processEvents();
    }
    frm_select->hide();
    Frm_Images->hide();
    QFile::remove(startFolder() + QStringLiteral("/focus-shot.bmp"));
}

bool FocusTest::focusBooth(const QString& button)
{
    if (!focusWindow(Frm_main))
        return false;
    boothButton(button)->setFocus();
    return boothButton(button)->hasFocus();
}

bool FocusTest::openPanel()
{
    if (!focusBooth(QStringLiteral("Btnshow")))
        return false;
    xtest::key(QStringLiteral("space"));
    return QTest::qWaitFor([] { return Frm_Images->isVisible() && hasInputFocus(Frm_Images); }, kSlowMs);
}

// A dialog opened from the booth closes by its keys; then the next key presses the button that had
// the focus before it opened.
void FocusTest::boothDialogs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("saveDialog"); // the shot's save dialog, else the error box
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("closeKey");
    QTest::addColumn<QString>("nextKey");

    QTest::newRow("save dialog cancelled by Escape, Space") << "BtnSaveAs" << true << ""
                                                            << "Escape"
                                                            << "space";
    QTest::newRow("save dialog confirmed by Enter, Space") << "BtnSaveAs" << true << "focus-shot"
                                                           << "Return"
                                                           << "space";
    QTest::newRow("save dialog cancelled by Escape, Enter") << "BtnSaveAs" << true << ""
                                                            << "Escape"
                                                            << "Return";
    QTest::newRow("error box closed by Enter, Space") << "Btnshow" << false << ""
                                                      << "Return"
                                                      << "space";
    QTest::newRow("error box closed by Escape, Enter") << "RzBitBtn1" << false << ""
                                                       << "Escape"
                                                       << "Return";
}

void FocusTest::boothDialogs()
{
    QFETCH(QString, button);
    QFETCH(bool, saveDialog);
    QFETCH(QString, typedName);
    QFETCH(QString, closeKey);
    QFETCH(QString, nextKey);

    QVERIFY2(focusBooth(button), qPrintable(name(QApplication::activeWindow())));
    fw::GlyphButton* focused = boothButton(button);
    QSignalSpy pressed(focused, &QAbstractButton::pressed);
    std::vector<Script::Step> steps;
    if (saveDialog) {
        // Opened from the keyboard, as a guest with only a keyboard does. The file name box has
        // the keyboard then; a name typed there without extension gets ".bmp".
        steps.push_back({QStringLiteral("Space on the save button"), {}, [] { xtest::key(QStringLiteral("space")); }});
        steps.push_back({QStringLiteral("the save dialog"),
                         [] { return modalUp<QFileDialog>() && qobject_cast<QLineEdit*>(QApplication::focusWidget()); },
                         {}});
    } else {
        steps.push_back({QStringLiteral("an error"), {}, [] {
                             QMetaObject::invokeMethod(
                                 Frm_main, [] { fw::ErrorReport::showException(QStringLiteral("Stream write error")); },
                                 Qt::QueuedConnection);
                         }});
        steps.push_back({QStringLiteral("the error box"), [] { return modalUp<QMessageBox>(); }, {}});
    }
    steps.back().act = [typedName, closeKey, &pressed] {
        pressed.clear();
        closeDialog(typedName, closeKey);
    };
    steps.push_back(
        {QStringLiteral("the keyboard back at ") + button,
         [focused] { return noModal() && hasInputFocus(Frm_main) && QApplication::focusWidget() == focused; },
         [nextKey] { xtest::key(nextKey); }});
    steps.push_back({nextKey + QStringLiteral(" pressing ") + button, [&pressed] { return pressed.count() == 1; }, {}});
    if (saveDialog) {
        // The save button opened its dialog again.
        steps.back().act = [] {};
        steps.push_back({QStringLiteral("the save dialog again"), [] { return modalUp<QFileDialog>(); },
                         [] { xtest::key(QStringLiteral("Escape")); }});
        steps.push_back({QStringLiteral("the keyboard back again"),
                         [focused] { return noModal() && hasInputFocus(Frm_main) && focused->hasFocus(); },
                         {}});
    }
    Script script;
    const QString failure = script.run(std::move(steps));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(QFileInfo::exists(startFolder() + QStringLiteral("/focus-shot.bmp")), !typedName.isEmpty());
}

// The panel goes away by its back button or a close request, from the panel itself or after a slot
// was picked (the marker shown over it, the panel keeping the keyboard); Space opens it again from
// the booth.
void FocusTest::panel_data()
{
    QTest::addColumn<bool>("pickSlot");
    QTest::addColumn<bool>("backButton"); // else a close request from the window system

    QTest::newRow("back button") << false << true;
    QTest::newRow("back button after a slot pick") << true << true;
    QTest::newRow("close request") << false << false;
}

void FocusTest::panel()
{
    QFETCH(bool, pickSlot);
    QFETCH(bool, backButton);

    QVERIFY(openPanel());
    if (pickSlot) {
        Frm_Images->ImagesDragDrop(Frm_Images->SlotImages[4], Frm_Images->SlotImages[4]);
        QTRY_VERIFY_WITH_TIMEOUT(frm_select->isVisible() && hasInputFocus(Frm_Images), kSlowMs);
        QCOMPARE(Frm_Images->CurrentSlot, 4);
    }
    if (backButton) {
        clickOn(Frm_Images->RzShapeButton1);
    } else {
        // What a window manager sends for the close key combination.
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = windowId(Frm_Images);
        message.type = wm::atom("WM_PROTOCOLS");
        message.data.data32[0] = wm::atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection(), 0, windowId(Frm_Images), XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!Frm_Images->isVisible(), kSlowMs);
    QTRY_VERIFY_WITH_TIMEOUT(hasInputFocus(Frm_main), kSlowMs);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), boothButton(QStringLiteral("Btnshow")), kSlowMs);

    xtest::key(QStringLiteral("space"));
    QTRY_VERIFY_WITH_TIMEOUT(Frm_Images->isVisible() && hasInputFocus(Frm_Images), kSlowMs);
}

// A panel hidden again before the window system acted on its showing: its activation may still
// come, to a window nobody sees; the keyboard stays with the booth all the same.
void FocusTest::panelShownAndHiddenAtOnce()
{
    QVERIFY(focusBooth(QStringLiteral("Btnshow")));
    Frm_Images->show();
    Frm_Images->hide();
    // Whatever the showing set going has happened: the window manager has answered, and the
    // program has handled the events of the X server up to a click after all that, twice over
    // (answering one round can ask for another).
    xtest::ClickProbe probe;
    const bool windowManager = !wm::property32(wm::root(), "_NET_SUPPORTING_WM_CHECK").empty();
    for (int round = 0; round < 2; ++round) {
        QVERIFY(!windowManager || wm::windowManagerSettled());
        QVERIFY(probe.sync());
    }
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == Frm_main && hasInputFocus(Frm_main), kSlowMs);
    QCOMPARE(QApplication::focusWidget(), boothButton(QStringLiteral("Btnshow")));

    xtest::key(QStringLiteral("space"));
    QTRY_VERIFY_WITH_TIMEOUT(Frm_Images->isVisible() && hasInputFocus(Frm_Images), kSlowMs);
}

// Dialogs of the print preview give the keyboard back to the preview (Escape then closes it), and
// the closed preview gives it back to the panel.
void FocusTest::previewDialogs_data()
{
    QTest::addColumn<QString>("dialog"); // "export", "print" or none
    QTest::addColumn<bool>("typeName");  // the name of the exported file typed before the key
    QTest::addColumn<QString>("closeKey");

    QTest::newRow("preview alone") << QString() << false << QString();
    QTest::newRow("export dialog cancelled by Escape") << "export" << false << "Escape";
    QTest::newRow("export dialog confirmed by Enter") << "export" << true << "Return";
    QTest::newRow("print dialog cancelled by Escape") << "print" << false << "Escape";
}

void FocusTest::previewDialogs()
{
    QFETCH(QString, dialog);
    QFETCH(bool, typeName);
    QFETCH(QString, closeKey);

    const QString pdf = fixture::folder() + QStringLiteral("/focus-sheet.pdf");
    QFile::remove(pdf);
    QVERIFY(openPanel());
    const auto preview = [] { return qobject_cast<report::PreviewWindow*>(QApplication::activeModalWidget()); };
    std::vector<Script::Step> steps;
    steps.push_back({QStringLiteral("the print button"), {}, [] {
                         QMetaObject::invokeMethod(Frm_Images, &TFrm_Images::btn_setpicClick, Qt::QueuedConnection);
                     }});
    steps.push_back({QStringLiteral("the preview"), [] { return modalUp<report::PreviewWindow>(); }, {}});
    if (dialog == QLatin1String("export")) {
        steps.back().act = [preview] {
            QMetaObject::invokeMethod(
                preview(), [preview] { preview()->exportAs(report::ExportFormat::Pdf); }, Qt::QueuedConnection);
        };
        steps.push_back({QStringLiteral("the export dialog"), [] { return modalUp<QFileDialog>(); },
                         [pdf, typeName, closeKey] { closeDialog(typeName ? pdf : QString(), closeKey); }});
    } else if (dialog == QLatin1String("print")) {
        steps.back().act = [preview] {
            QMetaObject::invokeMethod(preview(), &report::PreviewWindow::print, Qt::QueuedConnection);
        };
        steps.push_back({QStringLiteral("the print dialog"), [] { return modalUp<QPrintDialog>(); },
                         [closeKey] { closeDialog(QString(), closeKey); }});
    }
    // The preview has the keyboard: Escape closes it.
    steps.push_back({QStringLiteral("the keyboard back at the preview"),
                     [preview] { return preview() && hasInputFocus(preview()); },
                     [] { xtest::key(QStringLiteral("Escape")); }});
    steps.push_back(
        {QStringLiteral("the keyboard back at the panel"), [] { return noModal() && hasInputFocus(Frm_Images); }, {}});
    Script script;
    const QString failure = script.run(std::move(steps));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(QFileInfo::exists(pdf), typeName);
    QFile::remove(pdf);
}

FIXTURE_MAIN(FocusTest)
#include "tst_focus.moc"
