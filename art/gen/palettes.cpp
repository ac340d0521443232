/*
 * Holds the colour schemes for the border patterns, sorted into groups by mood or material. A
 * caller asks for a group and gets a list of palettes, each with five colours that play the same
 * parts throughout: light is paler than base and dark is deeper, while the accents may fall on
 * either side. The scheme names exist only as comments, so a palette is known to the code just by
 * its group and position.
 */
#include "borderdesign.h"

namespace artgen {
namespace {

// The arguments must stay in the field order of Palette, which is filled by position. A mistyped
// colour string still compiles and gives an invalid QColor at run time.
Palette pal(const char* base, const char* light, const char* accent, const char* accent2, const char* dark)
{
    return {QColor(base), QColor(light), QColor(accent), QColor(accent2), QColor(dark)};
}

} // namespace

// The lists are built on the first call and live until the program ends, so the returned reference
// can be kept. Inserting or reordering entries changes which palette a given position yields.
const QList<Palette>& palettes(PaletteGroup group)
{
    // The accents aren't reliably darker than the base: navy and gold sets pale accents on a dark
    // base, sunflower the reverse. A pattern using this group has to work both ways.
    static const QList<Palette> bright{
        pal("#F67280", "#FFB3A7", "#36B5B0", "#FDD35C", "#7A2E3A"), // coral and teal
        pal("#FFC93C", "#FFE79A", "#FF6F3C", "#3AAFA9", "#8A5A00"), // sunflower
        pal("#3D84B8", "#8FC1E3", "#F9D56E", "#F38181", "#1F3F5B"), // ocean blue
        pal("#7FD1AE", "#C9F2DF", "#6B4F3A", "#F7A9A8", "#2F5D4A"), // mint and chocolate
        pal("#A3336B", "#E08DB8", "#FFD166", "#7DCFB6", "#4A1230"), // berry
        pal("#9B8FD1", "#D4CDF4", "#FFC2D1", "#FFE08A", "#3E3570"), // lavender
        pal("#FF8C42", "#FFC89E", "#2E86AB", "#FFF275", "#7A3A10"), // tangerine
        pal("#23395B", "#3F5E8C", "#E9C46A", "#F4A261", "#101B2D"), // navy and gold
        pal("#2D6A4F", "#74C69D", "#FFD6A5", "#E76F51", "#143326"), // forest
        pal("#D7263D", "#F08A98", "#FFF1C9", "#1B998B", "#6B0F1A"), // cherry
        pal("#A0D2EB", "#D8EEF8", "#FFAFCC", "#FFE5A5", "#35657F"), // sky
        pal("#E8B4A0", "#F6DCD0", "#B76E79", "#F3D37A", "#6E3B3B"), // rose gold
        pal("#06AED5", "#8EE3F5", "#F0C808", "#DD1C1A", "#086788"), // turquoise
        pal("#6D597A", "#B56576", "#EAAC8B", "#FFCDB2", "#355070"), // plum and peach
        pal("#9BC53D", "#D4EDA0", "#E55934", "#FDE74C", "#3F5A14"), // lime
    };
    // Pale bases throughout; even the dark entry is a middle tone rather than nearly black, which
    // keeps outlines soft.
    static const QList<Palette> pastel{
        pal("#F9C6D3", "#FDE4EC", "#F48FB1", "#B5EAD7", "#A0506A"), // baby pink
        pal("#B5EAD7", "#E2F6EE", "#FFB7B2", "#FFDAC1", "#4E8C76"), // mint
        pal("#D7C6F0", "#EFE7FA", "#A78BDA", "#FFD3E8", "#5E4A8A"), // lilac
        pal("#FFDAC1", "#FFF0E5", "#FF9AA2", "#C7CEEA", "#A2614A"), // peach
        pal("#FFF3B0", "#FFF9DC", "#F6A6B2", "#9ADCFF", "#9A7B1F"), // lemon
        pal("#C7DDF5", "#E8F1FB", "#F7B2C4", "#FDE2A7", "#4A6A8F"), // powder blue
    };
    // Shades of a single material: the accent is deeper than the base in every entry, as suits
    // grain lines.
    static const QList<Palette> wood{
        pal("#B5834F", "#D9A86C", "#8A5A2B", "#E6C08A", "#5A3A1A"), // oak
        pal("#6B4226", "#8B5A3C", "#4A2C17", "#A0714F", "#2E1A0C"), // walnut
        pal("#9C4A2F", "#C06A48", "#6E2E1B", "#D58C66", "#3E170C"), // cherry wood
        pal("#E3CBA0", "#F2E2C4", "#C9A877", "#B08B5A", "#7A5B34"), // birch
        pal("#6C8EAD", "#95B2CC", "#4E6E8E", "#C9D6E3", "#2F4A63"), // painted blue
    };
    // The second accent is a golden tone in all four. The first contrasts with the stone, so it is
    // darker on white and rose and lighter on green and black.
    static const QList<Palette> marble{
        pal("#EDEAE6", "#F7F5F2", "#A9A4A0", "#C9B98F", "#6F6A66"), // white marble
        pal("#2F6B5A", "#5F9E89", "#A8D5C4", "#D9C27A", "#173A30"), // green marble
        pal("#E7C3C3", "#F4E0DE", "#B98585", "#D4AF6A", "#7A4F4F"), // rose marble
        pal("#2B2B2E", "#4A4A50", "#B8B8C0", "#D4AF37", "#111113"), // black marble
    };
    // The accent is close to white in all four, whatever the base.
    static const QList<Palette> winter{
        pal("#9CC9E8", "#D6ECF8", "#F4FAFF", "#6FA8D6", "#2B5E8A"), // icy blue
        pal("#1D3557", "#457B9D", "#EAF4FB", "#A8DADC", "#0D1B2E"), // winter night
        pal("#B22234", "#D95D68", "#F6F0E8", "#2E7D32", "#5C0F18"), // festive red
        pal("#B8B5E0", "#DCDAF3", "#F7F6FF", "#8D88C9", "#4A4685"), // lavender frost
    };
    // Here even the light entry is a dark colour, just a step above the base; the two accents
    // carry the brightness.
    static const QList<Palette> night{
        pal("#1B1B3A", "#3A3A6A", "#FFD75E", "#FF7EB6", "#0B0B1E"), // midnight
        pal("#3C1E5C", "#6A3E8E", "#FFC857", "#5CE1E6", "#1E0C30"), // purple night
        pal("#0E3B43", "#1F6F78", "#F9D423", "#FF4E50", "#06191C"), // deep teal
    };
    static const QList<Palette> sea{
        pal("#48CAE4", "#ADE8F4", "#0077B6", "#FFD166", "#023E8A"), // aqua
        pal("#2EC4B6", "#CBF3F0", "#FF9F1C", "#FFBF69", "#11615A"), // lagoon
        pal("#1E6091", "#76C893", "#D9ED92", "#B5E48C", "#0B3550"), // deep sea
        pal("#8FD3C8", "#D3F1EC", "#F28482", "#F6BD60", "#2F6D64"), // seafoam
    };
    // The accent is a deeper tone than the base in every entry.
    static const QList<Palette> nature{
        pal("#A7C957", "#D8EBB0", "#6A994E", "#F2E8CF", "#386641"), // spring
        pal("#DDA15E", "#F0C991", "#BC6C25", "#606C38", "#5A3510"), // autumn
        pal("#CDEAC0", "#EAF6E3", "#4F9D69", "#F6C6EA", "#2A5C3B"), // meadow
        pal("#8A9A5B", "#C2CC9C", "#5B6B2F", "#E9C46A", "#343D1B"), // olive
    };
    static const QList<Palette> sand{
        pal("#E9D3A9", "#F5E6C8", "#D99E6A", "#F2B8A2", "#8C6A43"), // golden sand
        pal("#F1DDB5", "#FAF0DB", "#E8A87C", "#85C7DE", "#93704A"), // beach
        pal("#EBCFC4", "#F7E6DF", "#D98E73", "#9CC5C9", "#8A5A4A"), // pink sand
        pal("#DCD3C3", "#EEE8DC", "#A99C86", "#E0A96D", "#5E5446"), // pebble beach
    };
    switch (group) {
    case PaletteGroup::Bright:
        return bright;
    case PaletteGroup::Pastel:
        return pastel;
    case PaletteGroup::Wood:
        return wood;
    case PaletteGroup::Marble:
        return marble;
    case PaletteGroup::Winter:
        return winter;
    case PaletteGroup::Night:
        return night;
    case PaletteGroup::Sea:
        return sea;
    case PaletteGroup::Nature:
        return nature;
    case PaletteGroup::Sand:
        return sand;
    }
    // The switch has no default, so a compiler can warn when a new group lacks a case. A value
    // that matches no case ends up here and gets the bright list.
    return bright;
}

} // namespace artgen
