#pragma once

#include <QAccessibleWidget>

namespace fw {

// What assistive technology finds of a control or window of the framework. A description that only
// repeats the name is left out (a control's hint is often both its name and its tool tip, and a
// reader would say it twice). A press runs later, from the event loop, as a mouse click would: the
// caller (a screen reader over the accessibility bus) has its answer at once, even when the press
// opens a modal dialog whose event loop would otherwise hold the answer back until it closes.
class AccessibleControl : public QAccessibleWidget
{
public:
    AccessibleControl(QWidget* widget, QAccessible::Role role);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

protected:
    // Whether the press action is offered now, and what it does; by default there is none.
    virtual bool canPress() const { return false; }
    virtual void press() {}
};

// Installs, once, the interfaces of the framework's windows (frames named by their accessible name
// or title), image controls (pictures), picture and glyph buttons, link labels (links opened by
// their press action) and rules (separators), and of the buttons of tool bars (pressed later, as
// above). Every control and window of the framework calls it when it is made.
void installAccessibility();

} // namespace fw
