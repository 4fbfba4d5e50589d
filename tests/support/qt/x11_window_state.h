// EWMH window states under Xvfb: asking the window manager for one (as its title bar, menu or a
// pager does) and reading what it holds on the window (_NET_WM_STATE). Header only: the tests
// that use it link Xlib already. Main thread of the test.
#pragma once

#include <QtGui/QWindow>

#include <initializer_list>

// After Qt: Xlib's macros must not reach Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace peltrix_test {

enum class WindowStateAction : long { kRemove = 0, kAdd = 1, kToggle = 2 };

// Sends the _NET_WM_STATE request for one or two states ("_NET_WM_STATE_FULLSCREEN", ...).
inline bool askWindowManagerState(WId window, WindowStateAction action, const char* first,
                                  const char* second = nullptr) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<::Window>(window);
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(action);
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, first, False));
  event.xclient.data.l[2] = second != nullptr ? static_cast<long>(XInternAtom(display, second, False)) : 0;
  event.xclient.data.l[3] = 2;  // on the user's behalf
  const Status sent = XSendEvent(display, DefaultRootWindow(display), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  return sent != 0;
}

// Whether the window manager holds every one of the states on the window.
inline bool windowManagerHolds(WId window, std::initializer_list<const char*> states) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool all = false;
  if (XGetWindowProperty(display, static_cast<::Window>(window), XInternAtom(display, "_NET_WM_STATE", False), 0, 64,
                         False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    all = true;
    for (const char* name : states) {
      const Atom wanted = XInternAtom(display, name, False);
      bool found = false;
      for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == wanted;
      all = all && found;
    }
  }
  if (data != nullptr) XFree(data);
  XCloseDisplay(display);
  return all;
}

}  // namespace peltrix_test
