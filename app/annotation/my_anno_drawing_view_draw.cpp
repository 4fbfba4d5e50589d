// The drawing side: the cache image, one tool object per annotation kind, the pointer and
// pen-end views, the live paths of strokes still arriving, and the screen redraw.
#include <QtCore/QtMath>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "app/annotation/my_anno_drawing_view.h"
#include "app/annotation/tools/drawing_shape_tools.h"
#include "app/annotation/tools/drawing_word_tool.h"
#include "app/annotation/yw_page_point.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"

using platform::Point;
using platform::Rect;

namespace {

template <class T>
const T* kind(const YWAnnoBasePtr& anno) {
  return dynamic_cast<const T*>(anno.get());
}

// Where a picture view may stand: a peer's point at the 32-bit limits, scaled, lies far outside
// any page but must stay a position the window system can take.
Point placeable(const Point& p) {
  constexpr double kFar = 1e6;
  return Point(std::clamp(p.x, -kFar, kFar), std::clamp(p.y, -kFar, kFar));
}

}  // namespace

void MyAnnoDrawingView::setDocPage(const YWDocPagePtr& page) {
  if (page == doc_page_) return;
  doc_page_ = page;
  changeDocPage(page);
}

Point MyAnnoDrawingView::toView(const QPointF& pagePoint) const {
  const YWIntPoint q{YWAnnoConverterRecords::toInt32(pagePoint.x()), YWAnnoConverterRecords::toInt32(pagePoint.y())};
  return YWPagePoint::getCurrentPointFromPagePoint(q, this, static_cast<float>(scale));
}

void MyAnnoDrawingView::resetDrawCacheImage() {
  currentTool.reset();
  const platform::Size size = bounds().size;
  const double ratio = std::max(1.0, devicePixelRatioF());
  const int w = std::clamp(static_cast<int>(std::ceil(size.width * ratio)), 0, kMaxCachePixels);
  const int h = std::clamp(static_cast<int>(std::ceil(size.height * ratio)), 0, kMaxCachePixels);
  if (w < 1 || h < 1) {
    cache_image_ = platform::Image::imageWithSize(QSizeF(std::max(0.0, size.width), std::max(0.0, size.height)));
    return;
  }
  QImage pixels(w, h, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::transparent);
  cache_image_ = platform::Image::imageWithCGImage(pixels, QSizeF(size.width, size.height));
}

void MyAnnoDrawingView::paintIntoCache(DrawingTool* tool) {
  if (!cache_image_ || tool == nullptr) return;
  if (cache_image_->size().width() <= 1.0 || cache_image_->size().height() <= 1.0) return;
  if (cache_focused_) {  // inside a redraw-all, which holds the focus for all of them
    tool->draw();
    return;
  }
  cache_image_->lockFocus();
  tool->draw();
  cache_image_->unlockFocus();
}

void MyAnnoDrawingView::updateDrawCacheImage() {
  paintIntoCache(currentTool.get());
  currentTool.reset();
}

void MyAnnoDrawingView::prepareTool(DrawingTool& tool) const {
  tool.setScale(scale);
  tool.setOffsetX(offsetX);
  tool.setOffsetY(offsetY);
  tool.setViewSize(bounds().size);
}

void MyAnnoDrawingView::drawWithAnno(const YWAnnoBasePtr& anno) {
  if (!anno) return;
  switch (anno->type) {
    case 1:
    case 9:
      drawWithAnnoPoint(anno);
      return;  // pointers never touch the cache
    case 2:
      drawWithAnnoFreePen(anno);
      break;
    case 3:
      if (const auto* cleaner = kind<YWAnnoCleaner>(anno)) {
        platform::log(QStringLiteral("YWAnnoCleaner removedAnnoID: %1").arg(cleaner->removedAnnoID));
      }
      break;
    case 4:
      drawWithAnnoText(anno);
      break;
    case 5:
    case 6:
      drawWithAnnoRect(anno);
      break;
    case 7:
    case 8:
      drawWithAnnoLine(anno);
      break;
    case 16:
      drawWithAnnoFreePenEx(anno, false);
      return;  // baked at its end step only
    default:
      break;
  }
  if (currentTool && (currentTool->viewSize().width < 1.0 || currentTool->viewSize().height < 1.0)) {
    currentTool->setViewSize(bounds().size);
  }
  updateDrawCacheImage();
}

void MyAnnoDrawingView::drawWithAnnoFreePen(const YWAnnoBasePtr& anno) {
  const auto* pen = kind<YWAnnoFreePen>(anno);
  if (pen == nullptr) return;
  auto tool = std::make_shared<DrawingPenTools>();
  prepareTool(*tool);
  tool->setLineColor(pen->lineColor);
  tool->setLineWidth(pen->lineSize * scale);
  tool->setLineAlpha(pen->isHighlight ? 0.5 : 1.0);
  Point previous;
  for (qsizetype i = 0; i < pen->points.size(); ++i) {
    const Point p = toView(pen->points[i]);
    if (i == 0) {
      tool->setInitialPoint(p);
    } else {
      tool->moveFromPoint(previous, p);
    }
    previous = p;
  }
  paintIntoCache(tool.get());
  toolsMap.insert(ywAnnoKey(anno->annoID), tool);
  currentTool.reset();
}

void MyAnnoDrawingView::placePenEnd(const QString& key, const YWAnnoFreePenEx& pen, const Point& p, bool create) {
  auto* view = qobject_cast<YWFreePenView*>(viewWithIdentifier(key));
  if (view == nullptr && create) {
    view = platform::make<YWFreePenView>(Rect(0, 0, 32, 32), this);
    view->setIdentifier(key);
    view->setAnnoIsHighlight(pen.isHighlight);
  }
  if (view == nullptr) return;
  const double side = std::floor(32 * std::max(scale, 1.0));
  if (view->frame().size.width != side || view->frame().size.height != side) {
    view->setFrameSize(platform::Size(side, side));
  }
  if (pen.isOwnerAnnotation()) view->setHidden(true);
  view->endPoint(placeable(p));
}

void MyAnnoDrawingView::drawWithAnnoFreePenEx(const YWAnnoBasePtr& anno, bool rebuilding) {
  const auto* pen = kind<YWAnnoFreePenEx>(anno);
  if (pen == nullptr) return;
  const QString key = ywAnnoKey(anno->annoID);
  // The local user's own stroke is drawn by its gesture; an echo of it is not drawn again.
  if (!rebuilding && doc_page_) {
    const YWAnnoBasePtr stored = doc_page_->annosMap.value(key);
    if (stored && stored->addBySelf()) return;
  }
  const bool finished = pen->stepType == 0 || pen->stepType == 3;
  // A stroke is one path: a first step (or a rebuild) starts it, later steps continue it from
  // its last point, whatever the engine's batches hold.
  LiveStroke& live = liveStrokes[key];
  const bool start = rebuilding || pen->stepType <= 1 || !live.tool;
  if (start) {
    live.tool = std::make_shared<DrawingPenTools>();
    prepareTool(*live.tool);
    live.tool->setLineColor(pen->lineColor);
    live.tool->setLineWidth(pen->lineSize * scale);
    live.tool->setLineAlpha(pen->isHighlight ? 0.5 : 1.0);
    live.fed = 0;
  }
  // A merged record holds the earlier points too; a step record only its own.
  qsizetype from = pen->points.size() >= live.fed ? live.fed : 0;
  if (pen->stepType == 1) {
    const Point first = pen->points.isEmpty() ? toView(QPointF(0, 0)) : toView(pen->points.first());
    placePenEnd(key, *pen, first, true);
  }
  for (qsizetype i = from; i < pen->points.size(); ++i) {
    const Point p = toView(pen->points[i]);
    placePenEnd(key, *pen, p, false);
    if (!live.tool->hasCurrentPoint()) {
      live.tool->setInitialPoint(p);
    } else {
      live.tool->moveFromPoint(live.last, p);
    }
    live.last = p;
  }
  if (rebuilding) {
    trace_.rebuilt(key, pen->stepType, pen->points.size());
  } else {
    trace_.received(key, pen->stepType, pen->points.size() - from);
  }
  live.fed = pen->points.size();
  if (pen->stepType == 3) {
    if (platform::View* view = viewWithIdentifier(key)) {
      view->removeFromSuperview();
      view->deleteLater();
    }
  }
  if (finished) {
    paintIntoCache(live.tool.get());
    liveStrokes.remove(key);
  }
  currentTool.reset();
}

void MyAnnoDrawingView::drawWithAnnoLine(const YWAnnoBasePtr& anno) {
  const auto* line = kind<YWAnnoLine>(anno);
  if (line == nullptr) return;
  std::shared_ptr<DrawingLineTool> tool;
  if (anno->type == 8) {
    auto ex = std::make_shared<DrawingLineExTool>();
    if (const auto* styled = kind<YWAnnoLineEx>(anno)) ex->lineType = styled->lineType;
    tool = ex;
  } else {
    tool = std::make_shared<DrawingLineTool>();
  }
  prepareTool(*tool);
  tool->setLineColor(line->lineColor);
  tool->setLineWidth(line->lineSize * scale);
  tool->setInitialPoint(toView(line->startPoint));
  tool->moveFromPoint(Point(), toView(line->endPoint));
  paintIntoCache(tool.get());
  toolsMap.insert(ywAnnoKey(anno->annoID), tool);
  currentTool.reset();
}

void MyAnnoDrawingView::drawWithAnnoRect(const YWAnnoBasePtr& anno) {
  const auto* shape = kind<YWAnnoRect>(anno);
  if (shape == nullptr) return;
  const Point topLeft = toView(shape->rect.topLeft());
  const Rect r(topLeft.x, topLeft.y - shape->rect.height() * scale, shape->rect.width() * scale,
               shape->rect.height() * scale);
  std::shared_ptr<DrawingRectangleTool> kept =
      anno->type == 5 ? std::make_shared<DrawingCircleTool>() : std::make_shared<DrawingRectangleTool>();
  prepareTool(*kept);
  kept->setLineColor(shape->lineColor);
  kept->setLineWidth(shape->lineSize * scale);
  kept->rectangle = r;
  paintIntoCache(kept.get());
  toolsMap.insert(ywAnnoKey(anno->annoID), kept);
  currentTool.reset();
}

void MyAnnoDrawingView::drawWithAnnoText(const YWAnnoBasePtr& anno) {
  const auto* text = kind<YWAnnoText>(anno);
  if (text == nullptr) return;
  auto tool = std::make_shared<DrawingWordTool>();
  prepareTool(*tool);
  tool->font = textFontOfSize(text->fontSize);
  tool->drawStr = text->text;
  tool->measured = textSizeOf(text->fontSize, *tool);
  const Point topLeft = toView(text->rect.topLeft());
  tool->drawRect = Rect(topLeft.x, topLeft.y - text->rect.height() * scale, text->rect.width() * scale * 1.1,
                        text->rect.height() * scale);
  tool->setLineColor(text->textColor);
  paintIntoCache(tool.get());
  toolsMap.insert(ywAnnoKey(anno->annoID), tool);
  currentTool.reset();
}

const platform::Font& MyAnnoDrawingView::textFontOfSize(int size) {
  TextFace& face = text_faces_[size];
  if (!face.current) {
    face.font = platform::Font::systemFontOfSize(size * 1.1);
    const QString key = face.font.isNull() ? QString() : face.font.qfont().key();
    if (key != face.key) {  // another face: its measures no longer hold
      face.key = key;
      face.sizes.clear();
    }
    face.current = true;
  }
  return face.font;
}

QSizeF MyAnnoDrawingView::textSizeOf(int size, const DrawingWordTool& tool) {
  constexpr qsizetype kKeptMeasures = 4096;  // per size; texts long gone from the page go too
  TextFace& face = text_faces_[size];
  auto found = face.sizes.constFind(tool.drawStr);
  if (found != face.sizes.constEnd()) return *found;
  if (face.sizes.size() >= kKeptMeasures) face.sizes.clear();
  return *face.sizes.insert(tool.drawStr, tool.measure(tool.drawStr));
}

void MyAnnoDrawingView::drawWithAnnoPoint(const YWAnnoBasePtr& anno) {
  const auto* pointer = kind<YWAnnoPoint>(anno);
  if (pointer == nullptr) return;
  const Point p = toView(pointer->point);
  if (pointerView.isNull()) {
    pointerView = platform::make<YWAnnoPointView>(Rect(0, 0, 32, 32), this);
    hasPointerImage = true;
  }
  const double side = std::floor(32 * scale);
  pointerView->setFrameSize(platform::Size(side, side));
  if (anno->isOwnerAnnotation()) pointerView->setHidden(true);
  pointerView->movePoint(placeable(p));
}

void MyAnnoDrawingView::removePointerView() {
  if (!pointerView.isNull()) {
    pointerView->removeFromSuperview();
    pointerView->deleteLater();
  }
  pointerView = nullptr;
  hasPointerImage = false;
}

void MyAnnoDrawingView::removeFreePenView() {
  if (!doc_page_) return;
  for (auto it = doc_page_->annosMap.cbegin(); it != doc_page_->annosMap.cend(); ++it) {
    if (!it.value() || (it.value()->type != 2 && it.value()->type != 16)) continue;
    if (platform::View* view = viewWithIdentifier(it.key())) {
      view->removeFromSuperview();
      view->deleteLater();
    }
  }
}

platform::View* MyAnnoDrawingView::viewWithIdentifier(const QString& key) const {
  if (key.isEmpty()) return nullptr;
  for (platform::View* view : subviews()) {
    if (view->identifier() == key) return view;
  }
  return nullptr;
}

void MyAnnoDrawingView::redrawAll(bool rebuilding) {
  removePointerView();
  resetDrawCacheImage();
  toolsMap.clear();
  liveStrokes.clear();
  for (TextFace& face : text_faces_) face.current = false;  // looked up once a pass
  if (!doc_page_) return;
  // The local user's stroke in progress is the live tool of the gesture, not a record's.
  const QString ownLive = annoFreePenEx && annoNumber != 0 ? ywAnnoKey(annoNumber) : QString();
  // One focus on the cache for the whole pass: a painter begun per annotation cost more than
  // the drawing itself.
  const bool focus = cache_image_ && cache_image_->size().width() > 1.0 && cache_image_->size().height() > 1.0;
  if (focus) cache_image_->lockFocus();
  cache_focused_ = focus;
  for (const YWAnnoBasePtr& anno : doc_page_->annos) {
    if (!anno) continue;
    if (anno->type == 16) {
      if (ywAnnoKey(anno->annoID) != ownLive) drawWithAnnoFreePenEx(anno, rebuilding);
      continue;
    }
    drawWithAnno(anno);
  }
  cache_focused_ = false;
  if (focus) cache_image_->unlockFocus();
  setNeedsDisplay(true);
}

void MyAnnoDrawingView::resetDrawDocPageAnnotions() { redrawAll(true); }

void MyAnnoDrawingView::drawPage(const YWDocPagePtr& page, int step) {
  (void)step;
  setDocPage(page);
  // From a fresh cache image: a second call for the same page paints nothing twice.
  redrawAll(true);
}

void MyAnnoDrawingView::drawAnno(const YWAnnoBasePtr& anno, const YWDocPagePtr& page) {
  setDocPage(page);
  drawWithAnno(anno);
  setNeedsDisplay(true);
}

void MyAnnoDrawingView::viewDidEndLiveResize() {
  if (resize_timer_) resize_timer_->invalidate();
  QPointer<MyAnnoDrawingView> self(this);
  resize_timer_ = platform::Timer::scheduledTimer(kResizeRedrawDelay, false, [self](platform::Timer&) {
    if (self) self->resetDrawDocPageAnnotions();
  });
  setNeedsDisplay(true);
}

void MyAnnoDrawingView::drawRect(const Rect& dirty) {
  YWAnnoLayerBase::drawRect(dirty);
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  const Rect b = bounds();
  if (context == nullptr || isHidden() || b.size.width <= 0 || b.size.height <= 0) return;
  QPainter& painter = context->painter();
  // The cache picture replaces what is under the layer: copied, it costs the same however much
  // it holds, where blending it over cleared pixels costs more the more is drawn. Only a picture
  // of another size (stretched during a live resize until the redraw-all) may leave edges. A page
  // drawn in software is under it in the same pixels: there it is drawn over.
  const bool apart = pageIsComposedApart();
  const bool covering = apart && cache_image_ && cache_image_->hasRepresentation() &&
                        cache_image_->size() == QSizeF(b.size.width, b.size.height);
  if (apart && !covering) {
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(0, 0, b.size.width, b.size.height), Qt::transparent);
    painter.restore();
  }
  if (cache_image_) {
    cache_image_->drawInRect(QRectF(0, 0, b.size.width, b.size.height), QRectF(),
                             covering ? platform::CompositingOperation::kCopy : platform::CompositingOperation::kSourceOver,
                             1.0);
  }
  if (currentTool) currentTool->draw();
  for (auto it = liveStrokes.begin(); it != liveStrokes.end(); ++it) {
    if (it->tool) it->tool->draw();
  }
  if (initiativeTool) initiativeTool->draw();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(208, 208, 208), 2.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(0, 0, b.size.width, b.size.height), 1.0, 1.0);
  painter.restore();
  trace_.painted();
}
