#include "app/documents/swf/swf_renderer.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace swf {
namespace {

struct Renderer {
  const Movie& movie;
  const SwfLimits& limits;
  const SwfLog& log;
  QPainter& painter;
  bool depthLogged = false;
  int64_t budget = 0;
  int64_t drawn = 0;
  bool spent = false;

  static int64_t elements(const Shape& shape) {
    int64_t n = 0;
    for (const ShapeItem& item : shape.items) n += item.path.elementCount();
    return n;
  }

  // The placements and path elements the page holds, each counted once.
  static int64_t held(const Movie& movie) {
    int64_t n = 0;
    for (const auto& frame : movie.frames) n += static_cast<int64_t>(frame.size());
    for (const auto& [id, character] : movie.characters) {
      if (const auto* shape = std::get_if<Shape>(&character)) n += elements(*shape);
      if (const auto* font = std::get_if<Font>(&character)) {
        for (const QPainterPath& glyph : font->glyphs) n += glyph.elementCount();
      }
      if (const auto* text = std::get_if<Text>(&character)) n += static_cast<int64_t>(text->glyphs.size());
      if (const auto* sprite = std::get_if<Sprite>(&character))
        n += static_cast<int64_t>(sprite->firstFrame.size());
    }
    return n;
  }

  void setBudget() {
    budget = std::min(limits.maxDrawnPerFrame,
                      std::max(limits.minDrawnPerFrame, limits.drawnPerHeld * held(movie)));
  }

  // Takes n from the frame's drawing budget; once it is spent nothing more is drawn.
  bool spend(int64_t n) {
    if (!spent && drawn + n <= budget) {
      drawn += n;
      return true;
    }
    if (!spent && log) {
      log(QStringLiteral("SwfPlayer: drawing stops at %1 placements and path elements in one frame")
              .arg(budget));
    }
    spent = true;
    return false;
  }

  QBrush brush(const FillStyle& f, const ColorTransform& cx) const {
    switch (f.kind) {
      case FillStyle::Kind::solid: return QBrush(cx.apply(f.color));
      case FillStyle::Kind::bitmap: return QBrush();
      default: break;
    }
    QGradientStops stops;
    for (const auto& stop : f.stops) stops.append({stop.first, cx.apply(stop.second)});
    if (f.kind == FillStyle::Kind::linear) {
      QLinearGradient g(-16384, 0, 16384, 0);
      g.setStops(stops);
      g.setSpread(f.spread);
      QBrush b(g);
      b.setTransform(f.matrix);
      return b;
    }
    QRadialGradient g(QPointF(0, 0), 16384, QPointF(f.kind == FillStyle::Kind::focal ? f.focalPoint * 16384 : 0, 0));
    g.setStops(stops);
    g.setSpread(f.spread);
    QBrush b(g);
    b.setTransform(f.matrix);
    return b;
  }

  const QImage* bitmap(uint16_t id) const {
    auto found = movie.characters.find(id);
    if (found == movie.characters.end()) return nullptr;
    const auto* b = std::get_if<Bitmap>(&found->second);
    return b ? &b->image : nullptr;
  }

  static QImage transformed(const QImage& image, const ColorTransform& cx) {
    if (cx.isIdentity()) return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < out.width(); ++x) row[x] = cx.apply(QColor::fromRgba(row[x])).rgba();
    }
    return out;
  }

  void fillBitmap(const ShapeItem& item, const QTransform& world, const ColorTransform& cx) {
    const QImage* image = bitmap(item.fill.bitmapID);
    if (!image || image->isNull()) return;
    const QImage shown = transformed(*image, cx);
    painter.save();
    painter.setTransform(world);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, item.fill.smooth);
    if (item.fill.repeat) {
      QBrush b(shown);
      b.setTransform(item.fill.matrix);
      painter.fillPath(item.path, b);
    } else {
      painter.setClipPath(item.path, Qt::IntersectClip);
      painter.setTransform(item.fill.matrix * world);
      painter.drawImage(QPointF(0, 0), shown);
    }
    painter.restore();
  }

  void drawShape(const Shape& shape, const QTransform& world, const ColorTransform& cx) {
    const double scale = std::sqrt(std::abs(world.determinant()));
    for (const ShapeItem& item : shape.items) {
      painter.setTransform(world);
      if (!item.stroke) {
        if (item.fill.kind == FillStyle::Kind::bitmap) {
          fillBitmap(item, world, cx);
        } else {
          painter.fillPath(item.path, brush(item.fill, cx));
        }
        continue;
      }
      QPen pen(item.line.hasFill ? brush(item.line.fill, cx) : QBrush(cx.apply(item.line.color)), item.line.width);
      pen.setCapStyle(item.line.cap);
      pen.setJoinStyle(item.line.join);
      pen.setMiterLimit(item.line.miterLimit);
      if (item.line.width * scale < 1.0) {  // hairlines stay one pixel wide
        pen.setCosmetic(true);
        pen.setWidthF(1.0);
      }
      painter.strokePath(item.path, pen);
    }
  }

  void drawText(const Text& text, const QTransform& world, const ColorTransform& cx) {
    for (const Glyph& g : text.glyphs) {
      auto found = movie.characters.find(g.fontID);
      const Font* font = found == movie.characters.end() ? nullptr : std::get_if<Font>(&found->second);
      if (!font || g.index >= font->glyphs.size()) continue;
      if (!spend(1 + font->glyphs[g.index].elementCount())) return;
      const double size = g.height / font->emSquare;
      QTransform glyph(size, 0, 0, size, g.origin.x(), g.origin.y());
      painter.setTransform(glyph * text.matrix * world);
      painter.fillPath(font->glyphs[g.index], cx.apply(g.color));
    }
  }

  // The outline of a character, for a mask: the fills of its shapes and its glyphs.
  QPainterPath outline(uint16_t id, const QTransform& world, int level) {
    QPainterPath out;
    auto found = movie.characters.find(id);
    if (found == movie.characters.end() || level > limits.maxSpriteDepth) return out;
    if (const auto* shape = std::get_if<Shape>(&found->second)) {
      if (!spend(elements(*shape))) return out;
      for (const ShapeItem& item : shape->items) {
        if (!item.stroke) out.addPath(world.map(item.path));
      }
    } else if (const auto* text = std::get_if<Text>(&found->second)) {
      for (const Glyph& g : text->glyphs) {
        auto f = movie.characters.find(g.fontID);
        const Font* font = f == movie.characters.end() ? nullptr : std::get_if<Font>(&f->second);
        if (!font || g.index >= font->glyphs.size()) continue;
        if (!spend(1 + font->glyphs[g.index].elementCount())) return out;
        const double size = g.height / font->emSquare;
        out.addPath((QTransform(size, 0, 0, size, g.origin.x(), g.origin.y()) * text->matrix * world).map(font->glyphs[g.index]));
      }
    } else if (const auto* sprite = std::get_if<Sprite>(&found->second)) {
      for (const auto& [depth, p] : sprite->firstFrame) {
        if (!spend(1)) break;
        out.addPath(outline(p.characterID, p.matrix * world, level + 1));
      }
    }
    return out;
  }

  void drawCharacter(uint16_t id, const QTransform& world, const ColorTransform& cx, int level) {
    auto found = movie.characters.find(id);
    if (found == movie.characters.end()) return;
    if (const auto* shape = std::get_if<Shape>(&found->second)) {
      if (spend(elements(*shape))) drawShape(*shape, world, cx);
      return;
    }
    if (const auto* text = std::get_if<Text>(&found->second)) return drawText(*text, world, cx);
    if (const auto* sprite = std::get_if<Sprite>(&found->second)) {
      if (level >= limits.maxSpriteDepth) {
        if (!depthLogged && log) log(QStringLiteral("SwfPlayer: sprites nested past %1 levels dropped").arg(limits.maxSpriteDepth));
        depthLogged = true;
        return;
      }
      drawList(sprite->firstFrame, world, cx, level + 1);
    }
  }

  void drawList(const DisplayList& list, const QTransform& world, const ColorTransform& cx, int level) {
    struct Mask {
      int until;
      QPainterPath path;  // device space
    };
    std::vector<Mask> masks;
    for (const auto& [depth, p] : list) {
      if (!spend(1)) return;
      while (!masks.empty() && masks.back().until < depth) masks.pop_back();
      const QTransform at = p.matrix * world;
      if (p.clipDepth > 0) {
        QPainterPath path = outline(p.characterID, at, level);
        if (!masks.empty()) path = path.intersected(masks.back().path);
        masks.push_back({p.clipDepth, path});
        continue;
      }
      painter.save();
      if (!masks.empty()) {
        painter.setTransform(QTransform());
        painter.setClipPath(masks.back().path, Qt::IntersectClip);
      }
      drawCharacter(p.characterID, at, cx.after(p.cxform), level);
      painter.restore();
    }
  }
};

}  // namespace

DisplayList displayListAt(const Movie& movie, int frame) {
  DisplayList list;
  const int last = std::min<int>(frame, static_cast<int>(movie.frames.size()) - 1);
  for (int i = 0; i <= last; ++i) applyOps(list, movie.frames[static_cast<std::size_t>(i)]);
  return list;
}

QImage renderSwfFrame(const Movie& movie, int frame, QSize size, const QColor& background, const SwfLimits& limits,
                      const SwfLog& log) {
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
  image.fill(background);
  const QRectF stage = movie.stage;
  if (stage.width() <= 0 || stage.height() <= 0) return image;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QTransform world = QTransform::fromTranslate(-stage.left(), -stage.top()) *
                           QTransform::fromScale(image.width() / stage.width(), image.height() / stage.height());
  if (movie.background) {
    painter.setTransform(world);
    painter.fillRect(stage, *movie.background);
  }
  Renderer renderer{movie, limits, log, painter};
  renderer.setBudget();
  renderer.drawList(displayListAt(movie, frame), world, ColorTransform{}, 0);
  return image;
}

}  // namespace swf
