#pragma once

class QPainter;

namespace report {

class Page;

// Draws the page in report units on any paint device: the caller scales the painter by
// (device dpi / 96). The paper is filled white, then the objects are drawn in page order.
void render(QPainter& painter, const Page& page);

} // namespace report
