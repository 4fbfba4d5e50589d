// Decoders of the X11 window properties the window list reads, apart from the connection so that
// they can be tested and fuzzed on bytes alone. Every property is read at most kPropertyCap bytes
// long; text that is not UTF-8 comes out with replacement characters. Stateless; any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

namespace platform {

inline constexpr int kPropertyCap = 64 * 1024;

// The atoms the level rule looks at (0: not known to the server).
struct WindowTypeAtoms {
  uint32_t desktop = 0, dock = 0, notification = 0, menu = 0, dropdownMenu = 0, popupMenu = 0, utility = 0;
  uint32_t stateAbove = 0, stateHidden = 0;
};

// _NET_WM_NAME or WM_NAME: the text up to the first NUL, capped; null for no bytes.
QString decodeTitleProperty(const QByteArray& bytes);
// WM_CLASS ("instance\0class\0"): the class; null when it has none.
QString decodeWindowClass(const QByteArray& bytes);
// A format-32 property (CARDINAL, ATOM, WINDOW): its values; empty for any other format.
QList<uint32_t> decodeCardinals(const QByteArray& bytes, int format);
// The window level from _NET_WM_WINDOW_TYPE and _NET_WM_STATE: desktop below 0, dock 20,
// notification 25 (status), menus 101, above or utility 3 (floating), else 0. The first type the
// rule knows decides, as the EWMH reads the list in order of preference.
int32_t windowLevelFor(const QList<uint32_t>& types, const QList<uint32_t>& states, const WindowTypeAtoms& atoms);

}  // namespace platform
