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
    widget->setAutoFillBackground(true);
}

QLabel* makeLabel(QWidget* parent, const QString& name, QRect geometry, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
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
    rule->setFrameShape(geometry.width() > geometry.height() ? QFrame::HLine : QFrame::VLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setLineWidth(1);
    return rule;
}

Picture artPicture(const QString& name)
{
    return Picture::fromResource(QStringLiteral(":/art/") + name);
}

} // namespace fw
