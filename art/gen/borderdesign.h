#pragma once

#include "rng.h"

#include <QColor>
#include <QList>
#include <QPainterPath>

#include <cstdint>

class QPainter;

// The parts a border of the catalogue is made of: the window's outline, the pattern of the frame around it, the
// trim along the window's edge and the colours.
namespace artgen {

constexpr int kBorderWidth = 320;
constexpr int kBorderHeight = 240;

struct Palette
{
    QColor base;    // main colour of the frame
    QColor light;   // lighter companion of base
    QColor accent;  // contrasting motif colour
    QColor accent2; // second motif colour
    QColor dark;    // lines and outlines
};

// Families of palettes that suit a kind of pattern (wood grain wants browns, snow wants cold colours).
enum class PaletteGroup
{
    Bright,
    Pastel,
    Wood,
    Marble,
    Winter,
    Night,
    Sea,
    Nature,
    Sand
};
const QList<Palette>& palettes(PaletteGroup group);

enum class Shape
{
    Rect,
    RoundRect,
    Oval,
    Circle,
    Heart,
    Star,
    Cloud,
    Hexagon,
    Octagon,
    Arch,
    Scalloped,
    Stamp,
    DoubleWindow,
    Flower,
    SpeechBubble,
    Squircle,
    Shield,
    Wavy,
    Ticket,
};
constexpr int kShapeCount = int(Shape::Ticket) + 1;

enum class Pattern
{
    Stripes,
    Dots,
    Gingham,
    Plaid,
    Flowers,
    Hearts,
    Stars,
    Waves,
    Wood,
    Marble,
    Confetti,
    Leaves,
    Snowflakes,
    Bubbles,
    Lace,
    Chevron,
    Sunburst,
    Rings,
    Bokeh,
    Mosaic,
    Vine,
    Shells,
    Argyle,
    Balloons,
    Scales,
    Fireworks,
    Honeycomb,
};
constexpr int kPatternCount = int(Pattern::Honeycomb) + 1;

enum class Trim
{
    None,
    Line,
    Ribbon,
    DoubleLine,
    Stitch,
    Bevel,
    Gold,
    Beads,
    Lace,
    Shadow
};

struct BorderDesign
{
    Shape shape = Shape::Rect;
    Pattern pattern = Pattern::Stripes;
    Trim trim = Trim::Ribbon;
    Palette palette;
    std::uint64_t seed = 0;
};

// The window through which the picture shows, on the 320 x 240 canvas.
QPainterPath windowPath(Shape shape, Rng& rng);

// Fills the whole canvas with the frame's pattern; the window is painted over it afterwards.
void paintPattern(QPainter& p, Pattern pattern, const Palette& c, const QPainterPath& window, Rng& rng);
QList<PaletteGroup> paletteGroupsFor(Pattern pattern);
// A trim that belongs to the pattern (lace edging for lace), or Trim::None when any trim suits it.
Trim trimFor(Pattern pattern);

// Decorates the edge of the window; only the part outside the window stays visible.
void paintTrim(QPainter& p, Trim trim, const Palette& c, const QPainterPath& window, Rng& rng);

} // namespace artgen
