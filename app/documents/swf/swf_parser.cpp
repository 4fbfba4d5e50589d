/*
 * Turns the bytes of a page into a Movie. parseSwfMovie checks the header, inflates the body where
 * needed and reads the stage, then Parser::tags walks the tags. Placements and removals gather
 * into a list that ShowFrame closes, while definitions go through definition to a handler that
 * stores a character under its id. A sprite runs the same walk over its own body and keeps its
 * first frame. The handlers share one ParseContext, so bounds and logged keys span the page, and
 * JPEG tables are there only for bitmaps that come after their tag.
 */
#include "app/documents/swf/swf_parser.h"

namespace swf {
namespace {

enum Tag : int {
  kEnd = 0, kShowFrame = 1, kDefineShape = 2, kPlaceObject = 4, kRemoveObject = 5, kDefineBits = 6,
  kJpegTables = 8, kSetBackgroundColor = 9, kDefineFont = 10, kDefineText = 11, kDefineBitsLossless = 20,
  kDefineBitsJpeg2 = 21, kDefineShape2 = 22, kPlaceObject2 = 26, kRemoveObject2 = 28, kDefineShape3 = 32,
  kDefineText2 = 33, kDefineBitsJpeg3 = 35, kDefineBitsLossless2 = 36, kDefineSprite = 39, kFrameLabel = 43,
  kDefineFont2 = 48, kFileAttributes = 69, kPlaceObject3 = 70, kDefineFont3 = 75, kDefineShape4 = 83,
};

struct Parser {
  ParseContext& ctx;
  Movie& movie;
  int version;

  bool define(uint16_t id, Character character) {
    // Counts definitions, not distinct ids: a repeated id replaces the earlier character and still
    // uses up one of the allowed number.
    if (++ctx.characters > ctx.limits.maxCharacters) {
      ctx.once(QStringLiteral("characters"), QStringLiteral("characters past the page's bound of %1 dropped")
                                                 .arg(ctx.limits.maxCharacters));
      return false;
    }
    movie.characters.insert_or_assign(id, std::move(character));
    return true;
  }

  void shape(SwfReader& in, int shapeVersion) {
    const uint16_t id = in.u16();
    Shape s;
    s.bounds = in.rect();
    // Version 4 has these extra fields before the styles; they must be read past or
    // parseShapeWithStyle would start in the wrong place.
    if (shapeVersion == 4) {
      in.rect();  // edge bounds
      in.u8();    // stroke flags and winding rule: filled odd-even throughout
    }
    if (!parseShapeWithStyle(in, shapeVersion, ctx, s)) {
      ctx.once(QStringLiteral("cutshape%1").arg(id), QStringLiteral("shape %1 is cut short; drawn in part").arg(id));
    }
    // A cut shape is stored too, with the items read before the cut.
    define(id, std::move(s));
  }

  void font1(SwfReader& in, uint32_t length) {
    const uint16_t id = in.u16();
    const std::size_t base = in.pos();
    const uint16_t first = in.u16();
    // The glyph data starts right after the table of two-byte offsets, so the first offset is also
    // the table's size: 20 means 10 glyphs.
    const uint32_t count = first / 2;
    if (in.failed() || first > length) return cut(QStringLiteral("font"), id);
    std::vector<uint32_t> offsets{first};
    for (uint32_t i = 1; i < count; ++i) offsets.push_back(in.u16());
    // Offsets count from base, which lies after the two-byte id, so the last glyph ends at length
    // - 2.
    glyphs(in, id, base, offsets, static_cast<uint32_t>(length - 2), 1024);
  }

  void font23(SwfReader& in, int code, uint32_t length) {
    const uint16_t id = in.u16();
    const uint8_t flags = in.u8();
    in.u8();  // language
    // The font name, preceded by its length in one byte.
    in.skip(in.u8());
    const uint32_t count = in.u16();
    const bool wide = (flags & 0x08) != 0;
    const std::size_t base = in.pos();
    std::vector<uint32_t> offsets;
    // Stops at the first failed read, so a large count in a short tag does not fill the list with
    // entries that are not there.
    for (uint32_t i = 0; i < count && !in.failed(); ++i) offsets.push_back(wide ? in.u32() : in.u16());
    // The code table follows the glyphs, so its offset, the entry after the glyph offsets, is
    // where the last glyph ends. It is not read for a font without glyphs.
    const uint32_t codeTable = count > 0 ? (wide ? in.u32() : in.u16()) : 0;
    if (in.failed()) return cut(QStringLiteral("font"), id);
    const std::size_t end = base + std::min<std::size_t>(codeTable, length);
    // DefineFont3 outlines are 20 times finer, hence 20 x 1024 units to the em.
    glyphs(in, id, base, offsets, static_cast<uint32_t>(end > base ? end - base : 0), code == kDefineFont3 ? 20480 : 1024);
  }

  // Each glyph lies from its offset (from base) to the next one's, or to limit.
  void glyphs(SwfReader& in, uint16_t id, std::size_t base, const std::vector<uint32_t>& offsets, uint32_t limit,
              double em) {
    Font font;
    font.emSquare = em;
    // Steps back from the reader's place to base: with base at 4 and the reader at 24, origin is
    // 20 bytes before here().
    const char* origin = in.here() - (in.pos() - base);
    const std::size_t available = in.size() - base;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      const uint32_t from = offsets[i];
      const uint32_t to = i + 1 < offsets.size() ? offsets[i + 1] : limit;
      QPainterPath glyph;
      // Two equal offsets mean an empty glyph, such as a space, and pass without a log line.
      // Offsets that run backwards or past the data are logged.
      if (from < to && to <= available) {
        SwfReader part(origin + from, to - from);
        parseGlyphShape(part, ctx, glyph);
      } else if (from != to) {
        ctx.once(QStringLiteral("glyph%1").arg(id), QStringLiteral("font %1 has glyphs outside its tag").arg(id));
      }
      // Added even when empty, because texts refer to glyphs by their position in this list.
      font.glyphs.push_back(glyph);
    }
    define(id, std::move(font));
  }

  void text(SwfReader& in, int code) {
    const uint16_t id = in.u16();
    in.rect();
    Text t;
    t.matrix = in.matrix();
    const int glyphBits = in.u8(), advanceBits = in.u8();
    uint16_t font = 0;
    double height = 0;
    QColor color(Qt::black);
    double x = 0, y = 0;
    // Each round reads one record, up to a zero flag byte. Font, height, color and position are
    // declared outside the loop because a record that leaves one out goes on with the value before
    // it.
    while (!in.failed()) {
      const uint8_t flags = in.u8();
      if (flags == 0) break;
      if (flags & 0x08) font = in.u16();
      if (flags & 0x04) color = code == kDefineText2 ? in.rgba() : in.rgb();
      if (flags & 0x01) x = in.s16();
      if (flags & 0x02) y = in.s16();
      // The height shares its flag with the font but is stored after the offsets, so it cannot be
      // read together with the font id. Flags of 0x09 give font, x, height.
      if (flags & 0x08) height = in.u16();
      const int count = in.u8();
      for (int i = 0; i < count && !in.failed(); ++i) {
        const uint32_t index = in.ub(glyphBits);
        const int32_t advance = in.sb(advanceBits);
        // Past the bound the loop still reads the index and advance bits, so the next record is
        // found where it begins.
        if (t.glyphs.size() >= 65535) continue;
        t.glyphs.push_back(Glyph{font, index, height, QPointF(x, y), color});
        x += advance;
      }
      // Glyph entries are packed in bits but records start on a whole byte. Three entries of 5 + 9
      // bits take 42, and align passes over the 6 left up to 48.
      in.align();
    }
    if (in.failed()) cut(QStringLiteral("text"), id);
    define(id, std::move(t));
  }

  PlaceOp place(SwfReader& in, int code) {
    PlaceOp op;
    if (code == kPlaceObject) {
      op.characterID = in.u16();
      op.depth = in.u16();
      op.matrix = in.matrix();
      // The color transform has no flag in this oldest form; it is there if bytes are left.
      if (in.left() > 0) op.cxform = in.cxform(false);
      return op;
    }
    // The flags tell which fields are present, and the reads below must keep the stored order.
    // Flags of 0x06 place a new character with a matrix; 0x05 gives a new matrix to what is
    // already at the depth.
    const uint8_t flags = in.u8();
    uint8_t flags3 = 0;
    if (code == kPlaceObject3) flags3 = in.u8();
    op.depth = in.u16();
    op.move = (flags & 0x01) != 0;
    // A class name may stand before the character id. It is not used but has to be read past.
    if (code == kPlaceObject3 && ((flags3 & 0x08) || ((flags3 & 0x10) && (flags & 0x02)))) in.cString();
    if (flags & 0x02) op.characterID = in.u16();
    if (flags & 0x04) op.matrix = in.matrix();
    if (flags & 0x08) op.cxform = in.cxform(true);
    if (flags & 0x10) in.u16();  // ratio: morphs are not drawn
    if (flags & 0x20) in.cString();
    if (flags & 0x40) op.clipDepth = in.u16();
    return op;  // filters, blend modes and clip actions follow: not drawn
  }

  void cut(const QString& what, uint16_t id) {
    ctx.once(QStringLiteral("cut") + what + QString::number(id), QStringLiteral("%1 %2 is cut short").arg(what).arg(id));
  }

  void skipped(int code) {
    ctx.once(QStringLiteral("tag%1").arg(code), QStringLiteral("tag %1 skipped: not drawn").arg(code));
  }

  // The tags of a movie or a sprite; frames get one op list per ShowFrame.
  void tags(SwfReader& in, std::vector<std::vector<PlaceOp>>& frames, QHash<QString, int>* labels, int level) {
    std::vector<PlaceOp> current;
    while (in.left() > 0) {
      const uint16_t head = in.u16();
      const int code = head >> 6;
      uint32_t length = head & 0x3F;
      // The low six bits hold the length, and 63 says that a 32-bit length follows. A head of
      // 0x0085 is tag 2 with 5 bytes.
      if (length == 0x3F) length = in.u32();
      // Leaves the loop rather than failing, so the frames and placements gathered so far are
      // kept.
      if (in.failed() || length > in.left()) {
        ctx.once(QStringLiteral("taglength"), QStringLiteral("tag %1 runs past the end of the data; the rest is dropped").arg(code));
        break;
      }
      SwfReader body(in.here(), length);
      // The outer reader moves on before the tag is handled, so a handler that stops early or
      // fails cannot shift the start of the next tag.
      in.skip(length);
      if (code == kEnd) break;
      if (code == kShowFrame) {
        frames.push_back(std::move(current));
        current.clear();
      } else if (code == kPlaceObject || code == kPlaceObject2 || code == kPlaceObject3) {
        PlaceOp op = place(body, code);
        if (body.failed()) {
          cut(QStringLiteral("placement at depth"), static_cast<uint16_t>(op.depth));
        } else {
          current.push_back(op);
        }
      } else if (code == kRemoveObject || code == kRemoveObject2) {
        PlaceOp op;
        op.kind = PlaceOp::Kind::remove;
        // The older form stores a character id before the depth; removal goes by depth alone.
        if (code == kRemoveObject) body.u16();
        op.depth = body.u16();
        if (!body.failed()) current.push_back(op);
      } else if (code == kFrameLabel && labels) {
        const QByteArray name = body.cString();
        // The frame being gathered is not in frames yet, so their count is its index: a label met
        // after two ShowFrame tags gets 2. A repeated label keeps the last index.
        if (!body.failed()) labels->insert(QString::fromUtf8(name), static_cast<int>(frames.size()));
      } else if (level > 0) {
        skipped(code);  // sprites hold only control tags
      } else {
        definition(code, body, length);
      }
    }
    // Changes after the last ShowFrame become a frame of their own.
    if (!current.empty()) frames.push_back(std::move(current));
  }

  void definition(int code, SwfReader& body, uint32_t length) {
    switch (code) {
      case kDefineShape: return shape(body, 1);
      case kDefineShape2: return shape(body, 2);
      case kDefineShape3: return shape(body, 3);
      case kDefineShape4: return shape(body, 4);
      case kSetBackgroundColor: {
        const QColor c = body.rgb();
        if (!body.failed()) movie.background = c;
        return;
      }
      case kJpegTables: ctx.jpegTables = body.bytes(length); return;
      case kDefineBits: case kDefineBitsJpeg2: case kDefineBitsJpeg3: case kDefineBitsLossless:
      case kDefineBitsLossless2: {
        const uint16_t id = body.u16();
        if (body.failed()) return;
        // A dropped bitmap leaves its id as it was and does not count as a character.
        if (auto bitmap = parseBitmap(code, body, ctx, id)) define(id, std::move(*bitmap));
        return;
      }
      case kDefineFont: return font1(body, length);
      case kDefineFont2: case kDefineFont3: return font23(body, code, length);
      case kDefineText: case kDefineText2: return text(body, code);
      case kDefineSprite: return sprite(body);
      case kFileAttributes: return;
      default: return skipped(code);
    }
  }

  void sprite(SwfReader& in) {
    const uint16_t id = in.u16();
    in.u16();  // frame count
    if (in.failed()) return;
    std::vector<std::vector<PlaceOp>> frames;
    tags(in, frames, nullptr, 1);
    Sprite s;
    // A sprite that yields no frames is still defined, with an empty display list.
    if (!frames.empty()) applyOps(s.firstFrame, frames.front());
    define(id, std::move(s));
  }
};

}  // namespace

// Changes list in place, so to reach a later frame the op lists must be applied in order from the
// first. Removing from an empty depth does nothing.
void applyOps(DisplayList& list, const std::vector<PlaceOp>& ops) {
  for (const PlaceOp& op : ops) {
    if (op.kind == PlaceOp::Kind::remove) {
      list.erase(op.depth);
      continue;
    }
    auto found = list.find(op.depth);
    // A move needs something at its depth and a new placement needs a character; operations
    // without them are passed over. Checked before list[op.depth], which would otherwise create an
    // entry.
    if (op.move && found == list.end()) continue;
    if (!op.move && !op.characterID) continue;
    Placement& p = op.move ? found->second : list[op.depth];
    // A new placement starts from defaults, while a move changes only the fields it carries. If
    // depth 5 holds character 3, a move with a matrix keeps character 3; placing character 7
    // without a matrix does not inherit the old one.
    if (!op.move) p = Placement{};
    if (op.characterID) p.characterID = *op.characterID;
    if (op.matrix) p.matrix = *op.matrix;
    if (op.cxform) p.cxform = *op.cxform;
    if (op.clipDepth) p.clipDepth = *op.clipDepth;
  }
}

std::shared_ptr<const Movie> parseSwfMovie(const QByteArray& file, const SwfLimits& limits, const SwfLog& log) {
  ParseContext ctx{limits, log};
  auto fail = [&](const QString& why) {
    ctx.once(QStringLiteral("container"), why);
    return nullptr;
  };
  if (file.size() < 8) return fail(QStringLiteral("page data too short for a SWF header (%1 bytes)").arg(file.size()));
  if (static_cast<std::size_t>(file.size()) > limits.maxFileBytes) return fail(QStringLiteral("page data past 64 MiB"));
  const QByteArray signature = file.left(3);
  if (signature == "ZWS") return fail(QStringLiteral("LZMA-compressed page data (ZWS) is not supported"));
  if (signature != "FWS" && signature != "CWS") return fail(QStringLiteral("page data is not SWF"));
  SwfReader head(file.constData() + 3, 5);
  const int version = head.u8();
  const uint32_t declared = head.u32();
  // The declared length is that of the uncompressed file and includes the 8 header bytes, hence
  // the subtractions of 8 below.
  if (declared < 8 || declared > limits.maxFileBytes) return fail(QStringLiteral("SWF header declares %1 bytes").arg(declared));
  QByteArray body;
  if (signature == "FWS") {
    body = file.mid(8, static_cast<qsizetype>(declared) - 8);
  } else {
    bool complete = false;
    body = inflateBounded(file.constData() + 8, static_cast<std::size_t>(file.size() - 8), declared - 8, &complete);
    // Not a failure: the tags that did inflate are still parsed.
    if (!complete) ctx.once(QStringLiteral("inflate"), QStringLiteral("compressed page data ends early; drawn in part"));
  }
  auto movie = std::make_shared<Movie>();
  movie->version = version;
  SwfReader in(body.constData(), static_cast<std::size_t>(body.size()));
  movie->stage = in.rect();
  in.u16();  // frame rate
  in.u16();  // frame count: the ShowFrame tags count
  if (in.failed()) return fail(QStringLiteral("SWF header is cut short"));
  Parser parser{ctx, *movie, version};
  parser.tags(in, movie->frames, &movie->labels, 0);
  // Gives a page without any frame an empty one, so frames is never empty in a returned movie.
  if (movie->frames.empty()) movie->frames.emplace_back();
  return movie;
}

}  // namespace swf
