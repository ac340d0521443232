/*
 * Links each pattern to the function that paints it, the palette groups that suit it and the trim
 * it asks for. The three public functions are plain lookups in one shared table, so a pattern's
 * looks and its choices are kept in a single row. Painting passes the palette, window path and
 * random generator straight on to the chosen painter.
 */
#include "patterns.h"

#include <array>

namespace artgen {
namespace {

struct PatternInfo
{
    patterns::Painter paint;
    QList<PaletteGroup> groups;
    Trim trim; // Trim::None: any trim suits the pattern
};

const PatternInfo& info(Pattern pattern)
{
    using G = PaletteGroup;
    // Rows are found by the numeric value of Pattern, so they must follow the order of its
    // enumerators; a swapped row would paint the wrong design without any error. Too few rows
    // still compile and leave the last ones without a painter.
    static const std::array<PatternInfo, kPatternCount> table{{
        {patterns::stripes, {G::Bright, G::Pastel}, Trim::None},
        {patterns::dots, {G::Bright, G::Pastel}, Trim::None},
        {patterns::gingham, {G::Bright, G::Pastel}, Trim::None},
        {patterns::plaid, {G::Bright, G::Nature}, Trim::None},
        {patterns::flowers, {G::Pastel, G::Bright}, Trim::None},
        {patterns::hearts, {G::Pastel, G::Bright}, Trim::None},
        {patterns::stars, {G::Night, G::Winter}, Trim::None},
        {patterns::waves, {G::Sea}, Trim::None},
        {patterns::wood, {G::Wood}, Trim::Bevel},
        {patterns::marble, {G::Marble}, Trim::Gold},
        {patterns::confetti, {G::Bright}, Trim::None},
        {patterns::leaves, {G::Nature}, Trim::None},
        {patterns::snowflakes, {G::Winter}, Trim::None},
        {patterns::bubbles, {G::Sea, G::Pastel}, Trim::None},
        {patterns::lace, {G::Pastel}, Trim::Lace},
        {patterns::chevron, {G::Bright, G::Pastel}, Trim::None},
        {patterns::sunburst, {G::Bright}, Trim::None},
        {patterns::rings, {G::Bright, G::Sea}, Trim::Line},
        {patterns::bokeh, {G::Night, G::Bright}, Trim::None},
        {patterns::mosaic, {G::Bright, G::Sea}, Trim::None},
        {patterns::vine, {G::Nature, G::Pastel}, Trim::None},
        {patterns::shells, {G::Sand}, Trim::None},
        {patterns::argyle, {G::Bright, G::Pastel}, Trim::None},
        {patterns::balloons, {G::Pastel, G::Bright}, Trim::None},
        {patterns::scales, {G::Sea, G::Bright}, Trim::None},
        {patterns::fireworks, {G::Night}, Trim::None},
        {patterns::honeycomb, {G::Bright, G::Nature}, Trim::None},
    }};
    // The index isn't checked, so the value must be a real pattern below kPatternCount.
    return table[std::size_t(pattern)];
}

} // namespace

void paintPattern(QPainter& p, Pattern pattern, const Palette& c, const QPainterPath& window, Rng& rng)
{
    info(pattern).paint(p, c, window, rng);
}

QList<PaletteGroup> paletteGroupsFor(Pattern pattern)
{
    return info(pattern).groups;
}

Trim trimFor(Pattern pattern)
{
    return info(pattern).trim;
}

} // namespace artgen
