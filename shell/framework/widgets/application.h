#pragma once

#include <QApplication>

#include <functional>

namespace fw {

class Form;

// The application object: runs the event loop until the main form closes, shows every exception
// that leaves an event handler in the default error report, and creates forms in order.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    static Application* instance();

    // Creates a form of type T owned by the application. `var` is assigned before the form's create
    // handler runs, so the handler (and everything it calls) can already reach the form through it.
    // An exception from the create handler is reported and the form is kept, fully usable.
    // The first form created this way becomes the main form.
    template <class T> T* createForm(T*& var)
    {
        T* form = new T();
        var = form;
        adopt(form);
        runCreateHandler(form);
        return form;
    }

    Form* mainForm() const { return m_mainForm; }
    // The forms created through createForm, in order of creation.
    const std::vector<Form*>& forms() const { return m_forms; }

    // Runs the event loop until the main form has closed.
    int run();

    // Blocks the UI thread; events are not processed meanwhile.
    static void sleep(int milliseconds);

    // The title used for message boxes: the executable's file name up to its first ".", with every
    // letter after the first in lower case.
    static QString title();
    static QString titleFromFileName(const QString& fileName);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void adopt(Form* form);
    void runCreateHandler(Form* form);

    Form* m_mainForm = nullptr;
    std::vector<Form*> m_forms; // owned; destroyed in reverse order of creation
};

} // namespace fw
