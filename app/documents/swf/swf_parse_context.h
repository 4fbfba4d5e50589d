// What the SWF parsers share while reading one page: the bounds, the budget spent against them,
// the JPEG tables, and the log (one line per problem kind, so a hostile page cannot flood it).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

#include "app/documents/swf/swf_movie.h"

namespace swf {

using SwfLog = std::function<void(const QString&)>;

struct ParseContext {
  ParseContext(const SwfLimits& bounds, SwfLog lines) : limits(bounds), log(std::move(lines)) {}
  SwfLimits limits;
  SwfLog log;
  int64_t edges = 0;
  int64_t pixels = 0;
  int characters = 0;
  QByteArray jpegTables;

  // Logs the line once per key.
  void once(const QString& key, const QString& line) {
    if (logged_.contains(key)) return;
    logged_.insert(key);
    if (log) log(QStringLiteral("SwfPlayer: ") + line);
  }
  // Takes n pixels from the page's bitmap budget; false (and a log line) when they do not fit.
  bool takePixels(int64_t width, int64_t height, uint16_t id);

 private:
  QSet<QString> logged_;
};

// Inflates zlib data up to maxOut bytes. complete is false when the stream ended early or broke.
QByteArray inflateBounded(const char* data, std::size_t size, std::size_t maxOut, bool* complete);

// Shapes (DefineShape 1-4 and font glyphs) from the reader's position; false when the record was
// cut, in which case what was read so far is kept.
bool parseShapeWithStyle(SwfReader& in, int shapeVersion, ParseContext& ctx, Shape& out);
bool parseGlyphShape(SwfReader& in, ParseContext& ctx, QPainterPath& out);

// Bitmap tags (6, 21, 35, 20, 36); none when the bitmap is dropped.
std::optional<Bitmap> parseBitmap(int code, SwfReader& in, ParseContext& ctx, uint16_t id);

}  // namespace swf
