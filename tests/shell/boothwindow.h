#pragma once
// Finds the booth window of a running booth program among the top-level windows of an X server, as
// any other client of the server sees it: mapped at the booth's place with the booth's size.

#include <QPoint>
#include <QSize>

#include <xcb/xcb.h>

#include <sys/types.h>

#include <cstdlib>
#include <memory>

namespace boothwindow {

const QPoint kPosition(242, 206);
const QSize kSize(613, 446);
const QPoint kCameraButton = kPosition + QPoint(104 + 40, 328 + 40);
const QPoint kPowerButton = kPosition + QPoint(488 + 44, 328 + 40);

template <typename Reply> std::unique_ptr<Reply, decltype(&free)> adopt(Reply* reply)
{
    return {reply, &free};
}

// Process id (_NET_WM_PID) of the booth window shown at its place, or 0 while there is none.
inline pid_t shownBoothPid(xcb_connection_t* c, QPoint position = kPosition, QSize size = kSize)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto atom = adopt(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr));
    auto tree = adopt(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!atom || !tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attributes = adopt(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
        auto geometry = adopt(xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            QPoint(geometry->x, geometry->y) != position || QSize(geometry->width, geometry->height) != size)
            continue;
        auto property = adopt(xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (property && xcb_get_property_value_length(property.get()) == 4)
            return pid_t(*static_cast<const quint32*>(xcb_get_property_value(property.get())));
    }
    return 0;
}

} // namespace boothwindow
