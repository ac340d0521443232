#include "shell/framework/widgets/controls.h"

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
    // One pixel leaves no room for a drawn bevel: the rule is the bevel's shadow colour itself.
    rule->setFrameShape(QFrame::NoFrame);
    setBackground(rule, QApplication::palette().color(QPalette::Mid));
    return rule;
}

ImageControl* makeImage(QWidget* parent, const QString& name, QRect geometry, const QString& picture, unsigned options)
{
    auto* image = new ImageControl(parent);
    image->setObjectName(name);
    image->setGeometry(geometry);
    image->setStretch(options & Stretch);
    if (options & Transparent)
        image->setTransparent(true);
    if (!picture.isEmpty())
        image->setPicture(artPicture(picture));
    return image;
}

namespace {

QObject* makeWidget(QWidget* parent, ControlKind kind, const QString& name, QRect geometry, const QString& picture,
                    const QString& caption, const QString& hint, unsigned options)
{
    switch (kind) {
    case ControlKind::Image: {
        ImageControl* image = makeImage(parent, name, geometry, picture, options);
        if (!hint.isEmpty())
            image->setHint(hint);
        if (options & HintHidden)
            image->setShowHint(false);
        return image;
    }
    case ControlKind::PictureButton: {
        auto* button = new ShapeButton(parent);
        button->setObjectName(name);
        if (options & FixedSize)
            button->setFixedControlSize(geometry.width(), geometry.height());
        button->setPicture(artPicture(picture));
        button->move(geometry.topLeft());
        button->setHint(hint);
        if (options & HintHidden)
            button->setShowHint(false);
        return button;
    }
    case ControlKind::GlyphButton: {
        auto* button = new GlyphButton(parent);
        button->setObjectName(name);
        button->setGeometry(geometry);
        button->setGlyph(artPicture(picture));
        button->setHint(hint); // names the button too: its caption is never drawn
        button->setText(caption);
        return button;
    }
    case ControlKind::Label:
        return makeLabel(parent, name, geometry, caption);
    case ControlKind::LinkLabel: {
        auto* link = new LinkLabel(parent);
        link->setObjectName(name);
        link->setText(caption);
        link->setGeometry(geometry);
        return link;
    }
    case ControlKind::Rule:
        return makeRule(parent, name, geometry);
    case ControlKind::Timer:
    case ControlKind::MediaPlayer:
    case ControlKind::SaveDialog:
        break;
    }
    return nullptr;
}

} // namespace

QObject* makeControl(QWidget* parent, ControlKind kind, const QString& name, QRect geometry, const QString& picture,
                     const QString& caption, const QString& hint, unsigned options)
{
    QObject* control = nullptr;
    switch (kind) {
    case ControlKind::Timer:
        control = new Timer(parent);
        break;
    case ControlKind::MediaPlayer:
        control = new MediaPlayer(parent);
        break;
    case ControlKind::SaveDialog:
        control = new SavePictureDialog(parent);
        break;
    default:
        control = makeWidget(parent, kind, name, geometry, picture, caption, hint, options);
        break;
    }
    control->setObjectName(name);
    if (auto* widget = qobject_cast<QWidget*>(control)) {
        if (options & ArrowCursor)
            widget->setCursor(Qt::ArrowCursor);
        if (options & HandCursor)
            widget->setCursor(Qt::PointingHandCursor);
        if (options & Hidden)
            widget->setVisible(false);
    }
    return control;
}

Picture artPicture(const QString& name)
{
    return Picture::fromResource(QStringLiteral(":/art/") + name);
}

} // namespace fw
