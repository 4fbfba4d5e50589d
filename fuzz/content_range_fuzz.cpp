// The updater's reading of a resumed answer's Content-Range header on arbitrary bytes: an
// offset is only ever a range's first byte that the header spells out.
#include <cstddef>
#include <cstdint>

#include "updater/qv_range_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QByteArray header(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qint64 first = QVRangeInfo::contentRangeStart(header);
  if (first < -1) __builtin_trap();
  if (first >= 0 && !header.contains(QByteArray::number(first))) __builtin_trap();
  return 0;
}
