#pragma once

#include "shell/framework/picture.h"

#include <QFrame>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>

namespace fw {

// Small helpers for declaring a window's controls as data: each window lists its controls with
// position, size and texts in one table and builds them with these.

// Colours of the desktop the windows use: dialog background ("button face") and window text.
QColor buttonFaceColor();
void setBackground(QWidget* widget, QColor color);

// A label of fixed size; transparent labels draw only their text.
QLabel* makeLabel(QWidget* parent, const QString& name, QRect geometry, const QString& caption);

// A one-pixel rule with a lowered bevel.
QFrame* makeRule(QWidget* parent, const QString& name, QRect geometry);

// The built-in artwork, loaded from the program's resources.
Picture artPicture(const QString& name);

} // namespace fw
