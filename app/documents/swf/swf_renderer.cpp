/*
 * Rebuilds a frame's display list by replaying the frames before it, then draws it recursively:
 * drawList walks the placements by depth, drawCharacter draws a shape or text or goes down into a
 * sprite's own list, and matrices and colour transforms are combined on the way. Masks become
 * painter clips, saved and restored as a stack. One Renderer carries the painter, the budget and
 * the state of the clip through the whole frame, and work is put to the budget before it is done.
 */
#include "app/documents/swf/swf_renderer.h"

#include <QtGui/QPainter>

#include <algorithm>

#include "app/documents/swf/swf_brushes.h"
#include "app/documents/swf/swf_frame_budget.h"
#include "app/documents/swf/swf_raster_cost.h"
#include "app/documents/swf/swf_stroke_plan.h"

namespace swf {
namespace {

// A mask of a display list: the depths up to `until` are drawn inside it, or not at all when it
// hides them (a mask left out, or one under such a mask).
struct Mask {
  // The last depth covered: with until 5, depth 5 is still inside the mask and depth 6 ends it.
  int until;
  bool hides;
  double cellsBefore;  // of the clip it replaced
};

// An aggregate: renderSwfFrame fills the fields up to budget by position, so their order matters
// and a field added after them needs a default.
struct Renderer {
  const Movie& movie;
  const SwfLimits& limits;
  QPainter& painter;
  QRect view;
  FrameBudget budget;
  bool depthSaid = false;
  bool masksSaid = false;
  bool widthSaid = false;
  int masksInForce = 0;
  double clipCells = 0;  // what the clip in force holds on each row

  // Gradients and pictures blend dearer than a solid colour.
  static double blendWeight(const FillStyle& f) { return f.kind == FillStyle::Kind::solid ? 1 : 4; }

  // Takes the raster work of filling path through world from the budget.
  bool affordFill(const QPainterPath& path, const QTransform& world, double weight = 1) {
    const PathCost cost = pathCost(path, world, view);
    return budget.afford(cost.edges + pixelCost(cost, clipCells, weight));
  }

  // Null when the id is unknown or belongs to a character that is not a bitmap.
  const QImage* bitmap(uint16_t id) const {
    auto found = movie.characters.find(id);
    if (found == movie.characters.end()) return nullptr;
    const auto* b = std::get_if<Bitmap>(&found->second);
    return b ? &b->image : nullptr;
  }

  void fillBitmap(const ShapeItem& item, const QTransform& world, const ColorTransform& cx) {
    const QImage* image = bitmap(item.fill.bitmapID);
    if (!image || image->isNull()) return;
    // Recolouring goes through every pixel of the picture, a few units each.
    const int64_t recolouring = cx.isIdentity() ? 0 : 4ll * image->width() * image->height();
    if (!budget.afford(recolouring) || !affordFill(item.path, world, blendWeight(item.fill))) return;
    const QImage shown = recoloured(*image, cx);
    painter.save();
    painter.setTransform(world);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, item.fill.smooth);
    if (item.fill.repeat) {
      // The brush is placed by the fill's own matrix within the shape's coordinates, and world
      // then applies to path and brush together.
      QBrush b(shown);
      b.setTransform(item.fill.matrix);
      painter.fillPath(item.path, b);
    } else {
      // The clip is set while world is in force, because the painter maps a clip path by the
      // transform of that moment. Only then does the picture's matrix come in; the other way
      // round, it would move the outline as well.
      painter.setClipPath(item.path, Qt::IntersectClip);
      painter.setTransform(item.fill.matrix * world);
      painter.drawImage(QPointF(0, 0), shown);
    }
    painter.restore();
  }

  void stroke(const ShapeItem& item, const QTransform& world, const ColorTransform& cx) {
    const LineStyle& line = item.line;
    const QBrush brush = line.hasFill ? fillBrush(line.fill, cx) : QBrush(cx.apply(line.color));
    const StrokePlan plan =
        planStroke(line, brush, item.path, world, view, clipCells, line.hasFill ? blendWeight(line.fill) : 1);
    if (!budget.afford(plan.units)) return;
    if (plan.narrowed)
      budget.once(widthSaid, QStringLiteral("SwfPlayer: strokes wider than the view drawn as wide as it"));
    if (plan.kind == StrokePlan::Kind::coverView) {
      // The painter still has world set, so the view is mapped back into the shape's coordinates.
      // Under a rotation mapRect gives the bounding rectangle, which still covers the view.
      painter.fillRect(world.inverted().mapRect(QRectF(view)), brush);
    } else {
      painter.strokePath(item.path, plan.pen);
    }
  }

  void drawShape(const Shape& shape, const QTransform& world, const ColorTransform& cx) {
    for (const ShapeItem& item : shape.items) {
      // Set for each item, since stroke and fillPath draw in the shape's coordinates and count on
      // finding world here.
      painter.setTransform(world);
      if (item.stroke) {
        stroke(item, world, cx);
      } else if (item.fill.kind == FillStyle::Kind::bitmap) {
        fillBitmap(item, world, cx);
      } else if (affordFill(item.path, world, blendWeight(item.fill))) {
        painter.fillPath(item.path, fillBrush(item.fill, cx));
      }
    }
  }

  // Also null when the glyph's index is past the font's glyphs, so callers index them without a
  // test of their own.
  const Font* font(const Glyph& g) const {
    auto found = movie.characters.find(g.fontID);
    const Font* f = found == movie.characters.end() ? nullptr : std::get_if<Font>(&found->second);
    return f && g.index < f->glyphs.size() ? f : nullptr;
  }

  // Scales font units to the text's height, then moves to the glyph's origin: at height 512 and
  // emSquare 1024, a point (200, -400) lands at origin + (100, -200).
  static QTransform placed(const Glyph& g, const Font& f) {
    const double size = g.height / f.emSquare;
    return QTransform(size, 0, 0, size, g.origin.x(), g.origin.y());
  }

  void drawText(const Text& text, const QTransform& world, const ColorTransform& cx) {
    for (const Glyph& g : text.glyphs) {
      const Font* f = font(g);
      if (!f) continue;
      const QPainterPath& glyph = f->glyphs[g.index];
      // A refusal here ends the whole text, while one from affordFill below leaves out just this
      // glyph.
      if (!budget.spend(1 + glyph.elementCount())) return;
      const QTransform at = placed(g, *f) * text.matrix * world;
      if (!affordFill(glyph, at)) continue;
      painter.setTransform(at);
      painter.fillPath(glyph, cx.apply(g.color));
    }
  }

  // The outline of a character, for a mask: the fills of its shapes and its glyphs.
  QPainterPath outline(uint16_t id, const QTransform& world, int level) {
    QPainterPath out;
    auto found = movie.characters.find(id);
    // A sprite at the bound passes its children a level one past it, and they add nothing, which
    // matches the test in drawCharacter. This also ends a sprite that places itself.
    if (found == movie.characters.end() || level > limits.maxSpriteDepth) return out;
    if (const auto* shape = std::get_if<Shape>(&found->second)) {
      if (!budget.spend(FrameBudget::elements(*shape))) return out;
      for (const ShapeItem& item : shape->items) {
        if (!item.stroke) out.addPath(world.map(item.path));
      }
    } else if (const auto* text = std::get_if<Text>(&found->second)) {
      for (const Glyph& g : text->glyphs) {
        const Font* f = font(g);
        if (!f) continue;
        if (!budget.spend(1 + f->glyphs[g.index].elementCount())) return out;
        out.addPath((placed(g, *f) * text->matrix * world).map(f->glyphs[g.index]));
      }
    } else if (const auto* sprite = std::get_if<Sprite>(&found->second)) {
      for (const auto& [depth, p] : sprite->firstFrame) {
        // When the budget runs out, the outline gathered so far is returned and still serves as
        // the mask.
        if (!budget.spend(1)) break;
        out.addPath(outline(p.characterID, p.matrix * world, level + 1));
      }
    }
    return out;
  }

  void drawCharacter(uint16_t id, const QTransform& world, const ColorTransform& cx, int level) {
    auto found = movie.characters.find(id);
    if (found == movie.characters.end()) return;
    if (const auto* shape = std::get_if<Shape>(&found->second)) {
      if (budget.spend(FrameBudget::elements(*shape))) drawShape(*shape, world, cx);
      return;
    }
    if (const auto* text = std::get_if<Text>(&found->second)) return drawText(*text, world, cx);
    if (const auto* sprite = std::get_if<Sprite>(&found->second)) {
      if (level >= limits.maxSpriteDepth) {
        budget.once(
            depthSaid,
            QStringLiteral("SwfPlayer: sprites nested past %1 levels dropped").arg(limits.maxSpriteDepth));
        return;
      }
      drawList(sprite->firstFrame, world, cx, level + 1);
    }
  }

  // The mask becomes the painter's clip once, intersected with the clip in force, for every
  // placement it covers: the raster engine intersects the two clips' spans row by row, where
  // intersecting the outlines themselves grew with the product of their crossings.
  Mask mask(const Placement& p, const QTransform& at, int level, bool hidden) {
    // Starts out hiding, so each early return below leaves the covered depths undrawn instead of
    // drawing them unclipped.
    Mask m{p.clipDepth, true, clipCells};
    if (hidden) return m;
    if (masksInForce >= limits.maxMaskDepth) {
      budget.once(masksSaid, QStringLiteral("SwfPlayer: masks nested past %1 levels hide what they cover")
                                 .arg(limits.maxMaskDepth));
      return m;
    }
    const QPainterPath path = outline(p.characterID, at, level);  // device space
    const PathCost cost = pathCost(path, QTransform(), view);
    // Weight 0 leaves out the blending, since setting a clip colours no pixel, but keeps the cost
    // of the clip already in force.
    if (!budget.afford(cost.edges + pixelCost(cost, clipCells, 0))) return m;
    // Paired with the restore in unmask, so masks must be undone in the reverse of the order they
    // were set.
    painter.save();
    // The outline is already in device space; any transform left by the last drawing would be
    // applied on top.
    painter.setTransform(QTransform());
    painter.setClipPath(path, Qt::IntersectClip);
    ++masksInForce;
    // An upper estimate for the intersection: the cells of both clips added, but no more than a
    // row can hold. On a view 800 wide, 500 and 400 give 802.
    clipCells = std::min(view.width() + 2.0, clipCells + cost.cellsPerRow);
    m.hides = false;
    return m;
  }

  void unmask(const Mask& m) {
    // A hiding mask saved no painter state, so a restore here would undo an outer mask's clip.
    if (m.hides) return;
    painter.restore();
    --masksInForce;
    clipCells = m.cellsBefore;
  }

  // Relies on the list giving its depths in rising order, both for what is drawn on top and for
  // when masks end.
  void drawList(const DisplayList& list, const QTransform& world, const ColorTransform& cx, int level) {
    std::vector<Mask> masks;
    for (const auto& [depth, p] : list) {
      if (!budget.spend(1)) break;
      while (!masks.empty() && masks.back().until < depth) {
        unmask(masks.back());
        masks.pop_back();
      }
      // The innermost mask is enough to ask: one set under a hiding mask hides too, so a visible
      // top means nothing below it hides.
      const bool hidden = !masks.empty() && masks.back().hides;
      const QTransform at = p.matrix * world;
      if (p.clipDepth > 0) {
        masks.push_back(mask(p, at, level, hidden));
      } else if (!hidden) {
        // The placement's own colour transform acts first and the parent's after it, the same
        // order as the matrices in at.
        drawCharacter(p.characterID, at, cx.after(p.cxform), level);
      }
    }
    // Closes masks that reach past the last depth, and those left open when the budget stops the
    // loop, so the enclosing list gets its own clip back.
    for (auto m = masks.rbegin(); m != masks.rend(); ++m) unmask(*m);
  }
};

}  // namespace

// A frame holds changes to the list, not the list itself, so the replay starts from frame 0. A
// frame past the end gives the last one's list; a negative one, or a movie without frames, gives
// an empty list.
DisplayList displayListAt(const Movie& movie, int frame) {
  DisplayList list;
  const int last = std::min<int>(frame, static_cast<int>(movie.frames.size()) - 1);
  for (int i = 0; i <= last; ++i) applyOps(list, movie.frames[static_cast<std::size_t>(i)]);
  return list;
}

QImage renderSwfFrame(const Movie& movie, int frame, QSize size, const QColor& background,
                      const SwfLimits& limits, const SwfLog& log) {
  // At least one pixel each way, so an empty size still gives an image that can be painted on.
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
  image.fill(background);
  const QRectF stage = movie.stage;
  // An empty stage leaves the plain background, and keeps zero out of the divisions below.
  if (stage.width() <= 0 || stage.height() <= 0) return image;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The stage's corner moves to the origin before scaling. A stage 11000 x 8000 on an image 1100 x
  // 800 scales by 0.1 each way; the two factors are independent, so proportions may change.
  const QTransform world =
      QTransform::fromTranslate(-stage.left(), -stage.top()) *
      QTransform::fromScale(image.width() / stage.width(), image.height() / stage.height());
  if (movie.background) {
    painter.setTransform(world);
    painter.fillRect(stage, *movie.background);
  }
  Renderer renderer{movie, limits, painter, image.rect(), FrameBudget(movie, limits, image.size(), log)};
  renderer.drawList(displayListAt(movie, frame), world, ColorTransform{}, 0);
  return image;
}

}  // namespace swf
