#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace fw {

// The keyboard's way back. Windows of the program take the keyboard when they are shown or
// activated; this keeps them in that order. When the window that has the keyboard goes away, the
// keyboard goes back to the last window before it in that order that is still visible (finally
// to the main form), on the control that had the focus there. Without a window manager nobody
// else does that: the X server hands the focus to the root window, and no key reaches the program
// until someone gives it back.
class KeyboardReturn : public QObject
{
public:
    // The one instance, watching every window of the program; made on first use.
    static KeyboardReturn* instance();

    // Activates `window` now, and without a window manager gives it the X input focus too; it is
    // the window that should have the keyboard from now on.
    void giveKeyboard(QWidget* window);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    using QObject::QObject;

    struct Step
    {
        QPointer<QWidget> window;
        // The control that had the focus in `window` when another window took the keyboard.
        QPointer<QWidget> focus;
    };

    // The window that has the keyboard, or will have it once the window system has answered.
    QWidget* keyboardWindow() const;
    // The last visible window in the order other than `gone`, with its focus; the main form when
    // there is none.
    Step wayBack(const QWidget* gone) const;
    void took(QWidget* window);
    void hidden(QWidget* window);
    void returnKeyboard(const Step& step);

    // The windows that took the keyboard, the one that took it last at the end.
    std::vector<Step> m_order;
    // Counts shows and hides: a return planned before another window came or went is void.
    quint64 m_generation = 0;
};

} // namespace fw
