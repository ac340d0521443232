/*
 * Builds child controls from a name, a place and a picture or caption. The makers return plain
 * pointers, and a control made with a parent is deleted by that parent. Picture names are resolved
 * against the program's resources by artPicture. The row builders behind makeControls call these
 * makers, so a change here reaches the windows' control tables.
 */
#include "shell/framework/widgets/controls.h"

#include "shell/framework/widgets/accessibility.h"

#include <QApplication>
#include <QPalette>

namespace fw {

namespace {

// A new control of type T on `parent`, named and placed.
template <class T> T* placed(QWidget* parent, const QString& name, QRect geometry)
{
    auto* control = new T(parent);
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

} // namespace

QColor buttonFaceColor()
{
    // Read afresh on each call; a widget already filled through setBackground keeps the colour it
    // was given.
    return QApplication::palette().color(QPalette::Button);
}

void setBackground(QWidget* widget, QColor color)
{
    // Starting from the widget's own palette keeps its other colours as they are.
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
    // Without this a plain child widget would show its parent's background instead of the new
    // colour.
    widget->setAutoFillBackground(true);
}

QLabel* makeLabel(QWidget* parent, const QString& name, QRect geometry, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    // Sets minimum and maximum size alike, so a later resize cannot change the label.
    label->setFixedSize(geometry.size());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    return label;
}

LinkLabel* makeLinkLabel(QWidget* parent, const QString& name, QRect geometry, const QString& caption)
{
    auto* link = placed<LinkLabel>(parent, name, geometry);
    link->setText(caption);
    return link;
}

Rule::Rule(QWidget* parent) : QFrame(parent)
{
    installAccessibility();
}

QFrame* makeRule(QWidget* parent, const QString& name, QRect geometry)
{
    auto* rule = placed<Rule>(parent, name, geometry);
    // One pixel leaves no room for a drawn bevel: the rule is the bevel's shadow colour itself.
    rule->setFrameShape(QFrame::NoFrame);
    setBackground(rule, QApplication::palette().color(QPalette::Mid));
    return rule;
}

ImageControl* makeImage(QWidget* parent, const QString& name, QRect geometry, const QString& picture, ImageLook look)
{
    auto* image = placed<ImageControl>(parent, name, geometry);
    image->setStretch(look.stretch);
    // Called only to switch transparency on; otherwise the control's own default stands.
    if (look.transparent)
        image->setTransparent(true);
    // An empty name skips the lookup, which would otherwise ask for the bare ":/art/" folder.
    if (!picture.isEmpty())
        image->setPicture(artPicture(picture));
    return image;
}

ShapeButton* makePictureButton(QWidget* parent, const QString& name, QPoint position, QSize size,
                               const QString& picture)
{
    auto* button = new ShapeButton(parent);
    button->setObjectName(name);
    // A default QSize is -1 by -1 and so invalid, which leaves the size to the button; 0 by 0
    // counts as valid and would be applied.
    if (size.isValid())
        button->setFixedControlSize(size.width(), size.height());
    button->setPicture(artPicture(picture));
    button->move(position);
    return button;
}

GlyphButton* makeGlyphButton(QWidget* parent, const QString& name, QRect geometry, const QString& picture)
{
    auto* button = placed<GlyphButton>(parent, name, geometry);
    button->setGlyph(artPicture(picture));
    return button;
}

Picture artPicture(const QString& name)
{
    // "open.png" becomes ":/art/open.png".
    return Picture::fromResource(QStringLiteral(":/art/") + name);
}

} // namespace fw
