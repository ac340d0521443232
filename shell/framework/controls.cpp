/*
 * Builds plain labels and rules for a window and supplies their colours and artwork. The parent
 * passed in owns each new widget. Colours are read from the application palette at the call.
 */
#include "shell/framework/controls.h"

#include <QApplication>
#include <QPalette>

namespace fw {

QColor buttonFaceColor()
{
    return QApplication::palette().color(QPalette::Button);
}

void setBackground(QWidget* widget, QColor color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
    // Without auto-fill a child widget would leave its Window colour unpainted.
    widget->setAutoFillBackground(true);
}

QLabel* makeLabel(QWidget* parent, const QString& name, QRect geometry, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    // Pins minimum and maximum size, so a longer caption cannot widen the label.
    label->setFixedSize(geometry.size());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    return label;
}

QFrame* makeRule(QWidget* parent, const QString& name, QRect geometry)
{
    auto* rule = new QFrame(parent);
    rule->setObjectName(name);
    rule->setGeometry(geometry);
    // One pixel leaves no room for a drawn bevel: the rule is the bevel's shadow colour itself.
    rule->setFrameShape(QFrame::NoFrame);
    setBackground(rule, QApplication::palette().color(QPalette::Mid));
    return rule;
}

Picture artPicture(const QString& name)
{
    // The name is appended unchanged: "icon.png" gives ":/art/icon.png".
    return Picture::fromResource(QStringLiteral(":/art/") + name);
}

} // namespace fw
