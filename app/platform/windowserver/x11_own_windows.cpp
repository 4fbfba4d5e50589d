/*
 * Finds where given windows lie on the root, frames included, by sending all requests first and
 * reading the replies later. ask() leaves four cookies per window in asked_; take() reads them in
 * the same order, drops windows that aren't viewable, and empties the list. Each ask() needs its
 * take() before the next one, because ask() forgets the cookies it still holds.
 */
#include "app/platform/windowserver/x11_own_windows.h"

#include "app/platform/windowserver/window_properties.h"
#include "app/platform/windowserver/xcb_reply.h"

namespace platform {
namespace {

// No window manager draws a frame side wider than this; a larger value is a broken property.
constexpr uint32_t kWidestFrameSide = 4096;

}  // namespace

void X11OwnWindows::ask(const QList<OwnWindow>& own) {
  asked_.clear();
  asked_.reserve(static_cast<size_t>(own.size()));
  for (const OwnWindow& w : own) {
    if (w.number == 0) continue;
    // The property length counts 32-bit units, so 4 covers the four frame sides.
    asked_.push_back(Asked{xcb_get_window_attributes(c_, w.number), xcb_get_geometry(c_, w.number),
                           xcb_translate_coordinates(c_, w.number, root_, 0, 0),
                           xcb_get_property(c_, 0, w.number, frameExtents_, XCB_ATOM_CARDINAL, 0, 4)});
  }
}

QList<QRect> X11OwnWindows::take() {
  QList<QRect> places;
  for (const Asked& a : asked_) {
    const auto attributes = answerOf<xcb_get_window_attributes_reply_t>(c_, a.attributes, xcb_get_window_attributes_reply);
    const auto geometry = answerOf<xcb_get_geometry_reply_t>(c_, a.geometry, xcb_get_geometry_reply);
    const auto place = answerOf<xcb_translate_coordinates_reply_t>(c_, a.place, xcb_translate_coordinates_reply);
    const auto extents = answerOf<xcb_get_property_reply_t>(c_, a.extents, xcb_get_property_reply);
    // All four replies are read before this test, so skipping a window leaves none of them queued
    // on the connection. Missing extents don't drop the window: sides stays empty and the client
    // rectangle is used alone.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry || !place) continue;
    QList<uint32_t> sides;
    if (extents && extents->type != XCB_NONE) {
      const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(extents.p)),
                             xcb_get_property_value_length(extents.p));
      sides = decodeCardinals(bytes, extents->format);
    }
    places.append(withFrame(QRect(place->dst_x, place->dst_y, geometry->width, geometry->height), sides));
  }
  asked_.clear();
  return places;
}

QRect X11OwnWindows::withFrame(const QRect& client, const QList<uint32_t>& extents) {
  if (extents.size() < 4) return client;
  for (uint32_t side : extents.mid(0, 4))
    if (side > kWidestFrameSide) return client;
  const int left = static_cast<int>(extents[0]), right = static_cast<int>(extents[1]);
  const int top = static_cast<int>(extents[2]), bottom = static_cast<int>(extents[3]);
  // Extents 2, 2, 30, 4 turn an 800×600 client at (100, 100) into 804×634 at (98, 70).
  return client.adjusted(-left, -top, right, bottom);
}

}  // namespace platform
