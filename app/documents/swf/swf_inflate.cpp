/*
 * Keeps two costs of reading a page within bounds: the bytes a zlib stream may inflate to, and the
 * pixels its bitmaps may hold together.
 */
#include <zlib.h>

#include <algorithm>

#include "app/documents/swf/swf_parse_context.h"

namespace swf {

QByteArray inflateBounded(const char* data, std::size_t size, std::size_t maxOut, bool* complete) {
  *complete = false;
  QByteArray out;
  z_stream stream{};
  // A failed start returns an empty array with complete still false.
  if (inflateInit(&stream) != Z_OK) return out;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(size, UINT32_MAX));
  // Grows in steps, so a small stream that claims a huge size costs only what it holds.
  constexpr std::size_t kStep = 256 * 1024;
  int status = Z_OK;
  while (status == Z_OK && static_cast<std::size_t>(out.size()) < maxOut) {
    const std::size_t have = static_cast<std::size_t>(out.size());
    const std::size_t grow = std::min(kStep, maxOut - have);
    out.resize(static_cast<qsizetype>(have + grow));
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + have);
    stream.avail_out = static_cast<uInt>(grow);
    status = inflate(&stream, Z_NO_FLUSH);
    // Cuts off the part of the step inflate left unused, so out.size() is the true count the next
    // round continues from. A step of 262144 with 1000 bytes left over keeps 261144.
    out.resize(static_cast<qsizetype>(have + grow - stream.avail_out));
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  *complete = status == Z_STREAM_END || static_cast<std::size_t>(out.size()) == maxOut;
  inflateEnd(&stream);
  return out;
}

bool ParseContext::takePixels(int64_t width, int64_t height, uint16_t id) {
  const int64_t count = width * height;
  // A refused bitmap charges nothing, so a smaller one after it may still fit.
  if (width <= 0 || height <= 0 || pixels + count > limits.maxBitmapPixels) {
    once(QStringLiteral("pixels%1").arg(id),
         QStringLiteral("bitmap %1 of %2 x %3 dropped: past the page's pixel bound").arg(id).arg(width).arg(height));
    return false;
  }
  pixels += count;
  return true;
}

}  // namespace swf
