// platform::X11OwnWindows: where windows of this program lie on the root, asked in one batch so
// that the answers and a picture taken with them describe the same moment: ask() sends, for each
// window, its attributes (is it viewable, its ancestors mapped), its geometry, its place on the
// root and its _NET_FRAME_EXTENTS; take() reads the answers. The caller holds the server (a grab)
// from before ask() until its picture request has gone out, so nothing moves, opens or closes in
// between. Used on the window server's own connection, on its thread.
#pragma once

#include <QtCore/QList>
#include <QtCore/QRect>

#include <xcb/xcb.h>

#include <vector>

#include "app/platform/windowserver/window_server.h"

namespace platform {

class X11OwnWindows {
 public:
  X11OwnWindows(xcb_connection_t* c, xcb_window_t root, xcb_atom_t frameExtents)
      : c_(c), root_(root), frameExtents_(frameExtents) {}

  void ask(const QList<OwnWindow>& own);
  // The viewable ones: their rectangles on the root with the window manager's frame around
  // them. A window that has gone (BadWindow) is not among them.
  QList<QRect> take();

  // A client rectangle grown by _NET_FRAME_EXTENTS (left, right, top, bottom); fewer than four
  // values, or values beyond any frame, leave it as it is.
  static QRect withFrame(const QRect& client, const QList<uint32_t>& extents);

 private:
  struct Asked {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t place;
    xcb_get_property_cookie_t extents;
  };
  xcb_connection_t* c_;
  xcb_window_t root_;
  xcb_atom_t frameExtents_;
  std::vector<Asked> asked_;
};

}  // namespace platform
