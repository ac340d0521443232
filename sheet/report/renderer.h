#pragma once

#include <QImage>

#include <functional>

class QPainter;

namespace report {

class Page;
class PictureObject;

// The image to draw in a picture object's place instead of its picture, or a null image for the
// picture itself.
using PictureStandIn = std::function<QImage(const PictureObject&)>;

// Draws the page in report units on any paint device: the caller scales the painter by
// (device dpi / 96). The paper is filled white, then the objects are drawn in page order. A picture
// that `standIn` replaces is drawn where and as the picture would be, stretched to the same place.
void render(QPainter& painter, const Page& page, const PictureStandIn& standIn = {});

} // namespace report
