#pragma once

#include <QRect>

namespace fw {

class Form;

// The forms placed at fixed positions of the window set. Each stands at its position of the window
// table, moved by the one offset of the whole set: (0, 0) when the set fits into the primary
// screen's available area, otherwise the smallest move that makes it fit; where the set is larger
// than that area, the main form is kept wholly visible. The set follows the primary screen and
// changes of its available area.
class WindowSet
{
public:
    // Puts `form` at `design` of the window table (a new member can enlarge the set: every fixed
    // form takes the new offset).
    static void place(Form* form, const QRect& design);
    // Places the set again, after the main form changed.
    static void arrange();
    static void remove(Form* form);
};

} // namespace fw
