/*
 * Composes a fixed list of border designs from one seeded generator and renders them into images
 * that are saved or laid out on a sheet. The list is built once on first use and only read
 * afterwards, which lets several threads render from it. Every design carries its own seed, so its
 * random draws do not depend on which borders were rendered before it. Rendering has a fixed
 * order: pattern, edge finish, trim, removal of pure white, and the white window last.
 */
#include "borders.h"

#include "paint.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace artgen {
namespace {

// Walks from the end and swaps each element with one at or before it, itself included, so that all
// orders are possible. An empty or one-element list draws no random number.
template <typename T> void shuffle(QList<T>& list, Rng& rng)
{
    for (qsizetype i = list.size() - 1; i > 0; --i)
        std::swap(list[i], list[qsizetype(rng.next() % std::uint64_t(i + 1))]);
}

// A sequence of `count` values from 0..kinds-1, dealt from reshuffled decks so that every kind comes round
// equally often and no value repeats its neighbour.
QList<int> deal(int kinds, int count, Rng& rng)
{
    QList<int> order;
    // kinds must be at least 1, or the list never grows. 19 kinds and a count of 176 take ten
    // decks, 190 values, which are then cut back.
    while (order.size() < count) {
        QList<int> deck;
        for (int k = 0; k < kinds; ++k)
            deck << k;
        shuffle(deck, rng);
        // The values within a deck differ, so from two kinds on the last one cannot equal the
        // neighbour too.
        if (!order.isEmpty() && deck.front() == order.back())
            std::swap(deck.front(), deck.back());
        order << deck;
    }
    order.resize(count);
    return order;
}

QList<BorderDesign> compose()
{
    // One generator serves shapes, patterns, palettes and trims in turn, so an added or reordered
    // draw changes the designs that follow it.
    Rng rng(0x4652414D45424F4Full);
    const QList<int> shapes = deal(kShapeCount, kBorderCount, rng);
    const QList<int> patterns = deal(kPatternCount, kBorderCount, rng);
    const QList<Trim> freeTrims{Trim::Ribbon, Trim::Ribbon, Trim::DoubleLine, Trim::Stitch, Trim::Bevel,
                                Trim::Gold,   Trim::Beads,  Trim::Shadow,     Trim::Line,   Trim::Lace};
    std::set<std::tuple<int, int, QRgb>> used;
    QList<BorderDesign> designs;
    QColor previousBase;
    for (int i = 0; i < kBorderCount; ++i) {
        BorderDesign d;
        d.shape = Shape(shapes[i]);
        d.pattern = Pattern(patterns[i]);
        const QList<PaletteGroup> groups = paletteGroupsFor(d.pattern);
        // Redraws until the base colour differs from the previous border's and the combination of
        // shape, pattern and base is new. The 52nd draw is taken regardless, which ends the loop
        // when a group has too few palettes.
        for (int attempt = 0;; ++attempt) {
            const QList<Palette>& choices = palettes(groups[rng.integer(0, int(groups.size()) - 1)]);
            d.palette = choices[rng.integer(0, int(choices.size()) - 1)];
            const auto key = std::make_tuple(shapes[i], patterns[i], d.palette.base.rgb());
            if (attempt > 50 || (d.palette.base != previousBase && !used.count(key))) {
                used.insert(key);
                break;
            }
        }
        previousBase = d.palette.base;
        d.trim = trimFor(d.pattern);
        if (d.trim == Trim::None)
            d.trim = freeTrims[rng.integer(0, int(freeTrims.size()) - 1)];
        d.seed = 0x5EED0000ull + std::uint64_t(i + 1) * 7919ull;
        designs << d;
    }
    return designs;
}

// A soft darkening towards the outer edge and a fine outline, which finish every frame the same way.
void finishEdge(QPainter& p, const Palette& c)
{
    // The radius is 198.4, so the tint starts 109 pixels from the centre and is full at the
    // corners, 200 pixels away.
    QRadialGradient vignette(QPointF(kBorderWidth / 2.0, kBorderHeight / 2.0), kBorderWidth * 0.62);
    vignette.setColorAt(0.55, withAlpha(c.dark, 0));
    vignette.setColorAt(1.0, withAlpha(c.dark, 60));
    p.fillRect(QRectF(0, 0, kBorderWidth, kBorderHeight), vignette);
    p.setPen(QPen(withAlpha(c.dark, 170), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, kBorderWidth - 2, kBorderHeight - 2));
}

} // namespace

const QList<BorderDesign>& catalogue()
{
    static const QList<BorderDesign> designs = compose();
    return designs;
}

QImage renderBorder(const BorderDesign& design)
{
    QImage image(kBorderWidth, kBorderHeight, QImage::Format_RGB32);
    // Patterns that tile the canvas still blend their antialiased seams with what lies beneath.
    image.fill(design.palette.base);
    Rng rng(design.seed);
    // Window, pattern and trim take their random numbers from one sequence in this order; swapping
    // them changes the picture.
    const QPainterPath window = windowPath(design.shape, rng);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paintPattern(p, design.pattern, design.palette, window, rng);
        finishEdge(p, design.palette);
        paintTrim(p, design.trim, design.palette, window, rng);
    }
    // Comes before the window fill, so that the window's own white is not altered.
    avoidPureWhite(image);
    // The window goes on last without antialiasing: its edge is hard, so no near-white seam surrounds it.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(window, Qt::white);
    return image;
}

QImage renderSampleBorder()
{
    BorderDesign d;
    d.shape = Shape::RoundRect;
    d.pattern = Pattern::Shells;
    d.trim = Trim::Beads;
    d.palette = palettes(PaletteGroup::Sand).front();
    d.seed = 0x5EA5E11ull;
    return renderBorder(d);
}

bool writeCatalogue(const QString& dir, QString* error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    const QList<BorderDesign>& designs = catalogue();
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        // next++ hands each index to exactly one thread; a failed save does not stop the remaining
        // borders.
        for (int i = next++; i < kBorderCount; i = next++) {
            const QString path = QDir(dir).filePath(QString::number(i + 1) + QStringLiteral(".bmp"));
            if (!renderBorder(designs[i]).save(path, "BMP"))
                failed = true;
        }
    };
    // hardware_concurrency may return 0, hence the lower bound.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
    if (failed)
        *error = QStringLiteral("cannot write the borders into %1").arg(dir);
    return !failed;
}

// first and last are 1-based and inclusive, and must lie within the catalogue because they index
// it directly.
QImage contactSheet(int first, int last)
{
    // The whole catalogue fits 16 x 11 thumbnails at half size; a shorter range is shown at full size.
    const int count = last - first + 1;
    const bool whole = count > 40;
    const int columns = whole ? 16 : 4;
    const int thumbW = whole ? kBorderWidth / 2 : kBorderWidth;
    const int thumbH = whole ? kBorderHeight / 2 : kBorderHeight;
    constexpr int label = 16;
    constexpr int gap = 4;
    const int rows = (count + columns - 1) / columns;
    QImage sheet(columns * (thumbW + gap) + gap, rows * (thumbH + label + gap) + gap, QImage::Format_RGB32);
    sheet.fill(QColor(90, 90, 96));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(QColor(235, 235, 235));
    const QList<BorderDesign>& designs = catalogue();
    for (int n = first; n <= last; ++n) {
        // With first = 1 and the 16-column grid, border 18 has offset 17: column 1, row 1, so x =
        // 168 and y = 144.
        const int x = gap + ((n - first) % columns) * (thumbW + gap);
        const int y = gap + ((n - first) / columns) * (thumbH + label + gap);
        p.drawImage(QRect(x, y, thumbW, thumbH), renderBorder(designs[n - 1]));
        p.drawText(QRect(x, y + thumbH, thumbW, label), Qt::AlignCenter, QString::number(n));
    }
    return sheet;
}

} // namespace artgen
