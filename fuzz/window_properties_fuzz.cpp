// X11 window properties as any program may set them on its windows: the title, the class, the
// format-32 lists and the window type, through the window list's decoders.
#include <cstddef>
#include <cstdint>

#include "app/platform/windowserver/window_properties.h"
#include "app/platform/windowserver/window_server.h"

namespace {

void Check(bool ok) {
  // Traps instead of using assert, so a failed check still stops the run when NDEBUG is defined.
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 18)) return 0;
  // The first byte modulo 3 picks the format: 0 gives 8, 1 gives 16, 2 gives 32, so a byte of 5
  // gives 32.
  const int format = data[0] % 3 == 0 ? 8 : data[0] % 3 == 1 ? 16 : 32;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const QString title = platform::decodeTitleProperty(bytes);
  Check(title.size() <= platform::kPropertyCap);
  const QString cls = platform::decodeWindowClass(bytes);
  // A null string is accepted, but an empty one that is not null fails.
  Check(cls.isNull() || !cls.isEmpty());
  const QList<uint32_t> values = platform::decodeCardinals(bytes, format);
  // The cap counts bytes before the division, and a trailing partial value is dropped: 11 bytes
  // give 2 values, while formats 8 and 16 must give none.
  Check(format == 32 ? values.size() == std::min<qsizetype>(bytes.size(), platform::kPropertyCap) / 4 : values.isEmpty());
  platform::WindowTypeAtoms atoms;
  atoms.desktop = 1, atoms.dock = 2, atoms.notification = 3, atoms.menu = 4, atoms.dropdownMenu = 5;
  atoms.popupMenu = 6, atoms.utility = 7, atoms.stateAbove = 8, atoms.stateHidden = 9;
  // With an odd count the second list gets the extra value, 5 splitting into 2 and 3; both are
  // empty for formats 8 and 16.
  const QList<uint32_t> half = values.mid(0, values.size() / 2), rest = values.mid(values.size() / 2);
  const int32_t level = platform::windowLevelFor(half, rest, atoms);
  Check(level == platform::kDesktopWindowLevel || level == platform::kNormalLevel ||
        level == platform::kFloatingWindowLevel || level == platform::kDockWindowLevel ||
        level == platform::kStatusWindowLevel || level == platform::kPopUpMenuWindowLevel);
  return 0;
}
