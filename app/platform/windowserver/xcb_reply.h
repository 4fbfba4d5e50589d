// platform::Freed: an answer of xcb's, which it allocates with malloc, freed with its holder;
// answerOf: an answer read with its error, if any, dropped (a window that has gone answers none).
// Header only; any thread that owns the connection.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {

template <class T>
struct Freed {
  T* p = nullptr;
  ~Freed() { free(p); }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

template <class T, class Cookie, class Take>
Freed<T> answerOf(xcb_connection_t* c, Cookie cookie, Take take) {
  xcb_generic_error_t* error = nullptr;
  T* reply = take(c, cookie, &error);
  free(error);
  return Freed<T>{reply};
}

}  // namespace platform
