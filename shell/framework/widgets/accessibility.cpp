#include "shell/framework/widgets/accessibility.h"

#include "shell/framework/widgets/controls.h"
#include "shell/framework/widgets/form.h"
#include "shell/framework/widgets/glyphbutton.h"
#include "shell/framework/widgets/imagecontrol.h"
#include "shell/framework/widgets/linklabel.h"
#include "shell/framework/widgets/shapebutton.h"

#include <QAbstractButton>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace fw {

AccessibleControl::AccessibleControl(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role)
{
}

QString AccessibleControl::text(QAccessible::Text t) const
{
    const QString text = QAccessibleWidget::text(t);
    if (t == QAccessible::Description && text == QAccessibleWidget::text(QAccessible::Name))
        return {};
    return text;
}

QStringList AccessibleControl::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (canPress())
        names.prepend(pressAction());
    return names;
}

void AccessibleControl::doAction(const QString& actionName)
{
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // The interface lives as long as its widget, and a call queued on the widget dies with it.
    if (canPress())
        QMetaObject::invokeMethod(
            widget(),
            [this] {
                if (canPress())
                    press();
            },
            Qt::QueuedConnection);
}

namespace {

// A button: named by its accessible name, else by its text (a tool bar's button shows its action's
// text); a press clicks it, or opens the menu of a button that has nothing else to do.
class AccessibleButton : public AccessibleControl
{
public:
    explicit AccessibleButton(QAbstractButton* button) : AccessibleControl(button, QAccessible::PushButton) {}

    // Asked each time: a button may get its menu after its interface was made.
    QAccessible::Role role() const override
    {
        return menuOf(button()) ? QAccessible::ButtonMenu : QAccessible::PushButton;
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = AccessibleControl::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = button()->text().remove(u'&');
        return text;
    }

protected:
    bool canPress() const override { return button()->isEnabled(); }

    void press() override
    {
        auto* tool = qobject_cast<QToolButton*>(button());
        if (tool && menuOf(tool) && tool->popupMode() == QToolButton::InstantPopup)
            tool->showMenu();
        else
            button()->click();
    }

private:
    static QMenu* menuOf(QAbstractButton* button)
    {
        auto* tool = qobject_cast<QToolButton*>(button);
        return tool ? tool->menu() : nullptr;
    }

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// An image control: a picture, pressable where the control reacts.
class AccessibleImage : public AccessibleControl
{
public:
    explicit AccessibleImage(ImageControl* control) : AccessibleControl(control, QAccessible::Graphic) {}

protected:
    bool canPress() const override { return control()->isPressable(); }
    void press() override { control()->press(); }

private:
    ImageControl* control() const { return static_cast<ImageControl*>(widget()); }
};

// A link label: a link named by its caption, opened by its press as by a click.
class AccessibleLink : public AccessibleControl
{
public:
    explicit AccessibleLink(LinkLabel* link) : AccessibleControl(link, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        QString text = AccessibleControl::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = link()->text();
        return text;
    }

protected:
    bool canPress() const override { return link()->isEnabled(); }
    void press() override { link()->open(); }

private:
    LinkLabel* link() const { return static_cast<LinkLabel*>(widget()); }
};

bool isClass(const QString& className, const QMetaObject& meta)
{
    return className == QLatin1String(meta.className());
}

QAccessibleInterface* accessibleControl(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (isClass(className, Form::staticMetaObject))
        return new AccessibleControl(widget, QAccessible::Window);
    if (isClass(className, ShapeButton::staticMetaObject) || isClass(className, GlyphButton::staticMetaObject))
        return new AccessibleButton(static_cast<QAbstractButton*>(widget));
    // A tool bar's buttons run actions that may open a dialog (the print preview's printing).
    if (isClass(className, QToolButton::staticMetaObject) && qobject_cast<QToolBar*>(widget->parentWidget()))
        return new AccessibleButton(static_cast<QAbstractButton*>(widget));
    if (isClass(className, ImageControl::staticMetaObject))
        return new AccessibleImage(static_cast<ImageControl*>(widget));
    if (isClass(className, LinkLabel::staticMetaObject))
        return new AccessibleLink(static_cast<LinkLabel*>(widget));
    if (isClass(className, Rule::staticMetaObject))
        return new AccessibleControl(widget, QAccessible::Separator);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleControl);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace fw
