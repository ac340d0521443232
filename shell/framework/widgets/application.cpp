/*
 * Ties the life of the forms to the event loop. A form is adopted before its create handler runs,
 * so a handler that throws still leaves the form owned and, if it was the first, already the main
 * form. Events from the loop then pass through notify, which turns an escaping exception into an
 * error report.
 */
#include "shell/framework/widgets/application.h"

#include "shell/framework/files/error.h"
#include "shell/framework/widgets/errorreport.h"
#include "shell/framework/widgets/form.h"

#include <QFileInfo>
#include <QThread>

namespace fw {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The program ends when the main form closes, not when the last window does: stay-on-top
    // forms may still be visible then.
    setQuitOnLastWindowClosed(false);
    connect(this, &QGuiApplication::applicationStateChanged, this, [] { Form::updateStacking(); });
}

Application::~Application()
{
    // Newest first, so a form being destroyed can still reach those created before it.
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it)
        delete *it;
}

Application* Application::instance()
{
    // Null when there is no application object yet or it is of another class.
    return qobject_cast<Application*>(QCoreApplication::instance());
}

void Application::adopt(Form* form)
{
    m_forms.push_back(form);
    if (!m_mainForm) {
        m_mainForm = form;
        form->setMainForm(true);
    }
}

void Application::runCreateHandler(Form* form)
{
    try {
        form->FormCreate();
    } catch (const Error& e) {
        ErrorReport::showException(e.message());
    } catch (const std::exception& e) {
        ErrorReport::showException(QString::fromUtf8(e.what()));
    }
}

int Application::run()
{
    // Without a main form nothing would close to end the loop.
    if (!m_mainForm)
        return 0;
    return exec();
}

void Application::sleep(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

QString Application::titleFromFileName(const QString& fileName)
{
    // "SHELL.Main.exe" gives "SHELL", then "Shell"; a name that begins with a dot gives an empty
    // title.
    QString title = fileName.section(u'.', 0, 0);
    if (title.size() > 1)
        title = title.left(1) + title.mid(1).toLower();
    return title;
}

QString Application::title()
{
    return titleFromFileName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error& e) {
        ErrorReport::showException(e.message());
    } catch (const std::exception& e) {
        ErrorReport::showException(QString::fromUtf8(e.what()));
    }
    // The receiver's own result was lost with the exception, so the event counts as handled.
    return true;
}

} // namespace fw
