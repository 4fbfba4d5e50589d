// Shape records into paths: each fill style's edges (fill1 as drawn, fill0 reversed) are joined
// end to start into closed contours and filled odd-even as one path; lines are stroked after the
// fills of their style group.
#include <QtCore/QHash>

#include <vector>

#include "app/documents/swf/swf_parse_context.h"

namespace swf {
namespace {

// One straight or curved edge in absolute coordinates. The style numbers count from 1 into the
// arrays of the edge's group, and 0 means none; control matters only when curve is set.
struct Edge {
  QPoint from, control, to;
  bool curve = false;
  int fill0 = 0, fill1 = 0, line = 0;
};

// Styles together with the edges that refer to them. An edge's style numbers mean nothing outside
// its group, so new styles call for a new group.
struct StyleGroup {
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  std::vector<Edge> edges;
};

QGradientStops readGradient(SwfReader& in, bool alpha, QGradient::Spread* spread) {
  in.align();
  const uint32_t spreadMode = in.ub(2);
  in.ub(2);  // interpolation: linear RGB is drawn as RGB
  const uint32_t count = in.ub(4);
  *spread = spreadMode == 1 ? QGradient::ReflectSpread : spreadMode == 2 ? QGradient::RepeatSpread
                                                                         : QGradient::PadSpread;
  QGradientStops stops;
  double last = -1;
  for (uint32_t i = 0; i < count; ++i) {
    double ratio = in.u8() / 255.0;
    const QColor c = alpha ? in.rgba() : in.rgb();
    // Two stops at 128 become about 0.501961 and 0.501962, which keeps the hard change of colour
    // between them. The start value of -1 lets a first stop at 0 through.
    if (ratio <= last) ratio = std::min(1.0, last + 1e-6);  // stops must rise
    last = ratio;
    stops.append({ratio, c});
  }
  return stops;
}

FillStyle readFill(SwfReader& in, int version) {
  FillStyle f;
  const int type = in.u8();
  const bool alpha = version >= 3;
  if (type == 0x00) {
    f.color = alpha ? in.rgba() : in.rgb();
  } else if (type == 0x10 || type == 0x12 || type == 0x13) {
    f.kind = type == 0x10 ? FillStyle::Kind::linear : type == 0x12 ? FillStyle::Kind::radial : FillStyle::Kind::focal;
    f.matrix = in.matrix();
    f.stops = readGradient(in, alpha, &f.spread);
    // An 8.8 fixed-point number: 128 is 0.5, halfway from the centre to the edge.
    if (type == 0x13) f.focalPoint = std::clamp(in.s16() / 256.0, -1.0, 1.0);
    if (f.stops.isEmpty()) f.color = Qt::transparent;
  } else if (type >= 0x40 && type <= 0x43) {
    f.kind = FillStyle::Kind::bitmap;
    f.bitmapID = in.u16();
    f.matrix = in.matrix();
    f.repeat = type == 0x40 || type == 0x42;
    f.smooth = type == 0x40 || type == 0x41;
  } else {
    f.color = Qt::transparent;
  }
  return f;
}

// From version 2 on, 0xFF announces a 16-bit count: the bytes FF 2C 01 give 300. In version 1 it
// is simply 255.
uint32_t readCount(SwfReader& in, int version) {
  uint32_t count = in.u8();
  if (count == 0xFF && version >= 2) count = in.u16();
  return count;
}

void readStyles(SwfReader& in, int version, StyleGroup& group) {
  const uint32_t fills = readCount(in, version);
  // Testing failed() on each round stops a large count in a short file after the first failed
  // read, before it fills the array with empty styles.
  for (uint32_t i = 0; i < fills && !in.failed(); ++i) group.fills.push_back(readFill(in, version));
  const uint32_t lines = readCount(in, version);
  for (uint32_t i = 0; i < lines && !in.failed(); ++i) {
    LineStyle l;
    l.width = in.u16();
    if (version >= 4) {
      in.align();
      // These flags fill exactly 16 bits together with the ignored ones below. The ignored ones
      // must still be read, or the next byte read would take the second flag byte for data.
      const uint32_t startCap = in.ub(2), join = in.ub(2), hasFill = in.ub(1);
      in.ub(3);  // no-h-scale, no-v-scale, pixel hinting
      in.ub(5);
      in.ub(1);  // no-close
      in.ub(2);  // end cap: drawn with the start cap
      static const Qt::PenCapStyle caps[] = {Qt::RoundCap, Qt::FlatCap, Qt::SquareCap, Qt::RoundCap};
      static const Qt::PenJoinStyle joins[] = {Qt::RoundJoin, Qt::BevelJoin, Qt::MiterJoin, Qt::RoundJoin};
      l.cap = caps[startCap & 3];
      l.join = joins[join & 3];
      // Present only for a miter join, so it is read on that condition and before the fill or
      // colour that follows it.
      if (join == 2) l.miterLimit = in.u16() / 256.0;
      if (hasFill) {
        l.hasFill = true;
        l.fill = readFill(in, version);
        l.color = l.fill.kind == FillStyle::Kind::solid ? l.fill.color : QColor(Qt::black);
      } else {
        l.color = in.rgba();
      }
    } else {
      l.color = version >= 3 ? in.rgba() : in.rgb();
    }
    group.lines.push_back(l);
  }
}

// Packs x into the high half and y into the low. The step through uint32_t keeps a negative y from
// spreading its sign bits over x.
quint64 key(QPoint p) { return (static_cast<quint64>(static_cast<uint32_t>(p.x())) << 32) | static_cast<uint32_t>(p.y()); }

void addEdge(QPainterPath& path, const Edge& e) {
  if (e.curve) {
    path.quadTo(e.control, e.to);
  } else {
    path.lineTo(e.to);
  }
}

// The control point stays, as a quadratic curve run backwards has the same one.
Edge reversed(const Edge& e) {
  Edge r = e;
  r.from = e.to;
  r.to = e.from;
  return r;
}

// Chains edges by their end points, whatever order they came in. Given (0,0)-(10,0), (10,10)-(0,0)
// and (10,0)-(10,10), it takes the first, finds the third at (10,0), then the second at (10,10),
// and is back at the start.
QPainterPath fillPath(const std::vector<Edge>& edges, int style) {
  std::vector<Edge> mine;
  // An edge with this style on both sides goes in twice, once each way. The two crossings cancel
  // under the odd-even rule, so it leaves no seam.
  for (const Edge& e : edges) {
    if (e.fill1 == style) mine.push_back(e);
    if (e.fill0 == style) mine.push_back(reversed(e));
  }
  QHash<quint64, std::vector<int>> starts;
  for (int i = 0; i < static_cast<int>(mine.size()); ++i) starts[key(mine[i].from)].push_back(i);
  std::vector<bool> used(mine.size(), false);
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  for (std::size_t first = 0; first < mine.size(); ++first) {
    if (used[first]) continue;
    const QPoint start = mine[first].from;
    path.moveTo(start);
    int at = static_cast<int>(first);
    while (at >= 0) {
      used[static_cast<std::size_t>(at)] = true;
      addEdge(path, mine[static_cast<std::size_t>(at)]);
      const QPoint end = mine[static_cast<std::size_t>(at)].to;
      if (end == start) break;
      // Ends the contour unless an unused edge starting at this point turns up below.
      at = -1;
      auto found = starts.find(key(end));
      if (found == starts.end()) break;
      for (int candidate : *found) {
        if (!used[static_cast<std::size_t>(candidate)]) {
          at = candidate;
          break;
        }
      }
    }
    // A chain that found no way back to its start is closed here by a straight line.
    path.closeSubpath();
  }
  return path;
}

// Keeps the edges in record order and starts a new subpath wherever one does not begin at the last
// one's end. Edges that do meet stay in one subpath, so the pen joins them instead of capping
// each.
QPainterPath linePath(const std::vector<Edge>& edges, int style) {
  QPainterPath path;
  bool open = false;
  QPoint last;
  for (const Edge& e : edges) {
    if (e.line != style) continue;
    if (!open || e.from != last) path.moveTo(e.from);
    addEdge(path, e);
    last = e.to;
    open = true;
  }
  return path;
}

// Items are drawn in the order they are added here, so a higher fill number covers a lower one and
// the group's lines lie over its fills. A style without edges adds nothing.
void emitGroup(const StyleGroup& group, Shape& out) {
  for (int i = 1; i <= static_cast<int>(group.fills.size()); ++i) {
    QPainterPath path = fillPath(group.edges, i);
    if (path.isEmpty()) continue;
    ShapeItem item;
    item.path = std::move(path);
    item.fill = group.fills[static_cast<std::size_t>(i - 1)];
    out.items.push_back(std::move(item));
  }
  for (int i = 1; i <= static_cast<int>(group.lines.size()); ++i) {
    QPainterPath path = linePath(group.edges, i);
    if (path.isEmpty()) continue;
    ShapeItem item;
    item.path = std::move(path);
    item.stroke = true;
    item.line = group.lines[static_cast<std::size_t>(i - 1)];
    out.items.push_back(std::move(item));
  }
}

// The shape records proper. Style indices past the group's arrays draw nothing.
bool readRecords(SwfReader& in, int version, ParseContext& ctx, StyleGroup group, Shape& out) {
  in.align();
  int fillBits = static_cast<int>(in.ub(4)), lineBits = static_cast<int>(in.ub(4));
  QPoint at;
  int fill0 = 0, fill1 = 0, line = 0;
  while (!in.failed()) {
    if (in.ub(1) == 0) {
      const uint32_t flags = in.ub(5);
      if (flags == 0) break;  // end of shape
      if (flags & 1) {
        const int bits = static_cast<int>(in.ub(5));
        // Read into a variable first, because the order in which a call's arguments are evaluated
        // is not fixed. The move is absolute, not relative to the last position.
        const int x = in.sb(bits);
        at = QPoint(x, in.sb(bits));
      }
      if (flags & 2) fill0 = static_cast<int>(in.ub(fillBits));
      if (flags & 4) fill1 = static_cast<int>(in.ub(fillBits));
      if (flags & 8) line = static_cast<int>(in.ub(lineBits));
      if ((flags & 16) && version >= 2) {
        // The edges so far must be emitted before their styles are replaced. Style numbers read
        // above in this same record, still at the old bit widths, already count into the new
        // arrays.
        emitGroup(group, out);
        group = StyleGroup{};
        readStyles(in, version, group);
        in.align();
        fillBits = static_cast<int>(in.ub(4));
        lineBits = static_cast<int>(in.ub(4));
      }
      continue;
    }
    // The count lives in ctx and runs on across shapes. Reaching the bound is not a failure: the
    // edges already read are emitted and the result is still true, but later shapes on this ctx
    // get no edges.
    if (++ctx.edges > ctx.limits.maxEdges) {
      ctx.once(QStringLiteral("edges"), QStringLiteral("edges past the page's bound of %1 dropped").arg(ctx.limits.maxEdges));
      break;
    }
    Edge e{at, at, at, false, fill0, fill1, line};
    const bool straight = in.ub(1) != 0;
    // The stored width is two less than the real one, so 4 bits cover widths of 2 to 17.
    const int bits = static_cast<int>(in.ub(4)) + 2;
    if (straight) {
      int dx = 0, dy = 0;
      if (in.ub(1)) {
        dx = in.sb(bits);
        dy = in.sb(bits);
      } else if (in.ub(1)) {
        dy = in.sb(bits);
      } else {
        dx = in.sb(bits);
      }
      e.to = at + QPoint(dx, dy);
    } else {
      const int cx = in.sb(bits), cy = in.sb(bits), ax = in.sb(bits), ay = in.sb(bits);
      // Each step is relative to the point before it: from (100,100), steps (10,0) and (0,10) put
      // the control at (110,100) and the end at (110,110).
      e.control = at + QPoint(cx, cy);
      e.to = e.control + QPoint(ax, ay);
      e.curve = true;
    }
    // Drops the edge that was cut short, whose missing fields came back as zeros. Those before it
    // are still emitted below, so out can hold items even when the result is false.
    if (in.failed()) break;
    group.edges.push_back(e);
    at = e.to;
  }
  emitGroup(group, out);
  return !in.failed();
}

}  // namespace

bool parseShapeWithStyle(SwfReader& in, int shapeVersion, ParseContext& ctx, Shape& out) {
  StyleGroup group;
  readStyles(in, shapeVersion, group);
  if (in.failed()) return false;
  return readRecords(in, shapeVersion, ctx, std::move(group), out);
}

bool parseGlyphShape(SwfReader& in, ParseContext& ctx, QPainterPath& out) {
  StyleGroup group;
  // Glyphs carry no styles of their own, so one default fill stands in for style 1; without it
  // emitGroup would have no fill to build a path for. Passing version 1 below also keeps
  // readRecords from reading new styles.
  group.fills.push_back(FillStyle{});
  Shape shape;
  const bool ok = readRecords(in, 1, ctx, std::move(group), shape);
  out = QPainterPath();
  out.setFillRule(Qt::OddEvenFill);
  for (const ShapeItem& item : shape.items) {
    if (!item.stroke) out.addPath(item.path);
  }
  return ok;
}

}  // namespace swf
