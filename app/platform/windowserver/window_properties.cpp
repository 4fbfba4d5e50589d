/*
 * Turns raw property bytes into titles, class names and 32-bit values, and picks a window level
 * from such values. The three decoders cut their input at kPropertyCap before they search or copy,
 * so a huge property costs no more than the cap. windowLevelFor parses no bytes and works on lists
 * like those decodeCardinals returns.
 */
#include "app/platform/windowserver/window_properties.h"

#include "app/platform/windowserver/window_server.h"

namespace platform {

QString decodeTitleProperty(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  QByteArray text = bytes.left(kPropertyCap);
  const qsizetype nul = text.indexOf('\0');
  if (nul >= 0) text.truncate(nul);
  // fromUtf8 replaces every invalid sequence with U+FFFD.
  return QString::fromUtf8(text);
}

QString decodeWindowClass(const QByteArray& bytes) {
  const QByteArray text = bytes.left(kPropertyCap);
  const qsizetype nul = text.indexOf('\0');
  // "xterm\0XTerm\0" has its first NUL at 5, so the class starts at 6; "xterm\0" ends at its NUL
  // and gives null.
  if (nul < 0 || nul + 1 >= text.size()) return {};
  QByteArray cls = text.mid(nul + 1);
  const qsizetype end = cls.indexOf('\0');
  if (end >= 0) cls.truncate(end);
  if (cls.isEmpty()) return {};
  return QString::fromUtf8(cls);
}

QList<uint32_t> decodeCardinals(const QByteArray& bytes, int format) {
  QList<uint32_t> values;
  if (format != 32) return values;
  const QByteArray data = bytes.left(kPropertyCap);
  // The division drops a trailing partial value: 10 bytes give 2 values.
  const qsizetype count = data.size() / 4;
  values.reserve(count);
  for (qsizetype i = 0; i < count; ++i) {
    uint32_t v = 0;
    memcpy(&v, data.constData() + i * 4, 4);  // the connection's own byte order
    values.append(v);
  }
  return values;
}

int32_t windowLevelFor(const QList<uint32_t>& types, const QList<uint32_t>& states, const WindowTypeAtoms& a) {
  // Without the zero test, a 0 in a list would match an atom the server doesn't know.
  auto known = [](uint32_t atom, uint32_t value) { return atom != 0 && atom == value; };
  for (uint32_t type : types) {
    if (known(a.desktop, type)) return kDesktopWindowLevel;
    if (known(a.dock, type)) return kDockWindowLevel;
    if (known(a.notification, type)) return kStatusWindowLevel;
    if (known(a.menu, type) || known(a.dropdownMenu, type) || known(a.popupMenu, type)) return kPopUpMenuWindowLevel;
    if (known(a.utility, type)) return kFloatingWindowLevel;
  }
  // States count only when no type decided: a dock that is also "above" stays at 20.
  for (uint32_t state : states)
    if (known(a.stateAbove, state)) return kFloatingWindowLevel;
  return kNormalLevel;
}

}  // namespace platform
