#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Figures drawn in the pictures: people, a camera, an ornate gilt frame.
namespace artgen {

enum class Hair
{
    Short,
    Long,
    Bob,
    Curly
};

struct Person
{
    QColor skin{"#F1C6A5"};
    QColor hair{"#5B3A29"};
    Hair hairStyle = Hair::Short;
    QColor shirt{"#3F7CAC"};
    QColor eyes{"#3B2A20"};
    bool glasses = false;
    bool partyHat = false;
    QColor hat{"#F25F5C"};
};

// Head and shoulders; the head (crown to chin) is `headHeight` tall around `headCentre`. The shoulders reach
// about 1.2 head heights either side and the body runs 2.5 head heights down from the centre.
void drawPerson(QPainter& p, QPointF headCentre, double headHeight, const Person& person);

// A camera filling `box` (about 5:4), with lens, flash and shutter release.
void drawCamera(QPainter& p, const QRectF& box);

// A gilt picture frame `width` wide along the inside of `outer`.
void drawGiltFrame(QPainter& p, const QRectF& outer, double width);

} // namespace artgen
