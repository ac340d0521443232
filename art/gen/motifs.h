#pragma once

#include "rng.h"

#include <QColor>
#include <QList>
#include <QPointF>

class QPainter;

// Small decorative motifs drawn at a point, shared by the border patterns and the pictures.
namespace artgen {

void drawFlower(QPainter& p, QPointF at, double radius, int petals, double turnDegrees, const QColor& petal,
                const QColor& heart);
void drawHeart(QPainter& p, QPointF at, double size, double turnDegrees, const QColor& fill);
void drawStar(QPainter& p, QPointF at, double radius, double turnDegrees, const QColor& fill);
void drawSparkle(QPainter& p, QPointF at, double radius, const QColor& fill);
void drawLeaf(QPainter& p, QPointF at, double length, double turnDegrees, const QColor& fill, const QColor& vein);
void drawSnowflake(QPainter& p, QPointF at, double radius, double turnDegrees, const QColor& colour);
void drawBubble(QPainter& p, QPointF at, double radius, const QColor& tint);
void drawBalloon(QPainter& p, QPointF at, double radius, const QColor& fill, const QColor& string);
void drawScallopShell(QPainter& p, QPointF at, double size, double turnDegrees, const QColor& fill, const QColor& rib);
void drawSpiralShell(QPainter& p, QPointF at, double size, double turnDegrees, const QColor& fill, const QColor& rib);
void drawStarfish(QPainter& p, QPointF at, double radius, double turnDegrees, const QColor& fill);

// Jittered grid points covering the canvas (and a little beyond), in a deterministic shuffled order.
QList<QPointF> scatter(Rng& rng, double cell, double jitter, double width, double height);

} // namespace artgen
