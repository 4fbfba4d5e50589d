/*
 * Keeps the scrolled position in one place, the origin of the clip view's bounds, and derives the
 * scrollers from it. Wheel and scroller input both become a point for liveScrollToPoint, which has
 * the clip view limit it to the document and then tells observers if anything moved. In the other
 * direction boundsChanged hands the new bounds to reflectScrolledClipView, which sets the bars
 * while a flag keeps their signals from scrolling again. tile() divides the space among header,
 * clip view and bars, and runs again when the document, the border or a scroller setting changes.
 * initWithFrame must run before a document is set.
 */
#include "app/platform/appkit/scroll_view.h"

#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

#include "app/platform/appkit/event.h"
#include "app/platform/appkit/table_view.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/notification_center.h"

namespace platform {

namespace {
constexpr double kScrollerWidth = 15;
}

bool ClipView::isFlipped() const { return document_ != nullptr && document_->isFlipped(); }

void ClipView::setDocumentView(View* view) {
  // Setting the same view again must stop here, or the delete below would destroy the view being
  // installed.
  if (view == document_) return;
  delete document_;
  document_ = view;
  if (view != nullptr) {
    addSubview(view);
    view->setFrameOrigin(Point{});
  }
  setBoundsOrigin(Point{});
  // Called outright because the scrollers and observers must learn of the new document even when
  // the origin was zero already.
  boundsChanged();
}

Rect ClipView::documentVisibleRect() const {
  if (document_ == nullptr) return bounds();
  // The bounds can reach past a document smaller than the clip view, so the converted rectangle is
  // cut to the document.
  const Rect in_doc = document_->convertRectFromView(bounds(), this);
  return intersectionRect(in_doc, document_->bounds());
}

bool ClipView::isScaled() const {
  // The small tolerance keeps rounding noise in the sizes from switching the document to scaled
  // drawing.
  return std::fabs(bounds().size.width - frame().size.width) > 1e-9 ||
         std::fabs(bounds().size.height - frame().size.height) > 1e-9;
}

Point ClipView::constrainScrollPoint(const Point& p) const {
  if (document_ == nullptr) return Point{};
  const Rect doc = document_->frame();
  const Size visible = bounds().size;
  // The outer max keeps the upper limit from falling below the lower one, which std::clamp
  // requires. A document 500 high in a view 200 high scrolls from 0 to 300; in a view 600 high
  // both limits are 0 and it stays put.
  const double max_x = std::max(doc.origin.x, maxX(doc) - visible.width);
  const double max_y = std::max(doc.origin.y, maxY(doc) - visible.height);
  // A coordinate that is NaN or infinite leaves that axis where it is.
  const double x = std::isfinite(p.x) ? std::clamp(p.x, doc.origin.x, max_x) : bounds().origin.x;
  const double y = std::isfinite(p.y) ? std::clamp(p.y, doc.origin.y, max_y) : bounds().origin.y;
  return Point{x, y};
}

void ClipView::scrollToPoint(const Point& p) { setBoundsOrigin(constrainScrollPoint(p)); }

void ClipView::setBounds(const Rect& bounds) {
  if (bounds == this->bounds()) return;
  // Once set, this flag stays set, and setFrame then restores the bounds size after each frame
  // change.
  if (bounds.size != frame().size) own_bounds_size_ = true;
  View::setBounds(bounds);
  boundsChanged();
}

void ClipView::setFrame(const Rect& frame) {
  // A bounds size once set apart from the frame stays as it was set.
  const Rect kept = bounds();
  View::setFrame(frame);
  // With bounds 100 wide in a frame 200 wide, widening the frame to 400 keeps the bounds at 100,
  // so the scale goes from 2 to 4.
  if (own_bounds_size_ && bounds().size != kept.size) {
    add_setBounds(Rect(bounds().origin, kept.size));
    boundsChanged();
  }
}

void ClipView::boundsChanged() {
  if (document_ != nullptr) {
    // A scaled document is drawn by the clip view; its live widgets stay out of sight.
    document_->QWidget::setVisible(!isScaled() && !document_->isHidden());
    if (auto* table = qobject_cast<TableView*>(document_)) table->tile();
  }
  if (auto* scroll = qobject_cast<ScrollView*>(superview())) scroll->reflectScrolledClipView(this);
  // Posted after the table is tiled and the scrollers are set, so observers find both in step with
  // the new bounds.
  NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(kViewBoundsDidChangeNotification),
                                                           QVariant::fromValue<QObject*>(this));
  update();
}

void ClipView::resizeSubviewsWithOldSize(const Size& old_size) {
  View::resizeSubviewsWithOldSize(old_size);
  if (auto* table = qobject_cast<TableView*>(document_)) {
    table->resizeWithOldSuperviewSize(old_size);
  }
}

void ClipView::drawRect(const Rect& dirty) {
  if (!draws_background_ || background_.isNull()) return;
  if (GraphicsContext* context = GraphicsContext::current()) context->fillRect(dirty, background_.toQColor());
}

void ClipView::paintEvent(QPaintEvent* e) {
  View::paintEvent(e);
  if (document_ == nullptr || !isScaled() || document_->isHidden()) return;
  // Qt cannot scale live child widgets: draw the document's picture through the bounds' scale.
  const Rect b = bounds();
  // The scale divides by these sizes.
  if (b.size.width <= 0 || b.size.height <= 0) return;
  QPainter painter(this);
  const double sx = frame().size.width / b.size.width;
  const double sy = frame().size.height / b.size.height;
  const Rect doc = document_->frame();
  // The painter's y runs downwards, so this is how far the document's top lies below the visible
  // top. Unflipped, with a document 500 high and bounds from 0 to 200, it is 200 - 500 = -300: the
  // lowest 200 show.
  const double doc_top = isFlipped() ? doc.origin.y - b.origin.y : maxY(b) - maxY(doc);
  painter.scale(sx, sy);
  // Translating after scaling keeps the offset in document units.
  painter.translate(doc.origin.x - b.origin.x, doc_top);
  document_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

ScrollView::ScrollView() = default;

void ScrollView::initWithFrame(const Rect& frame) {
  View::initWithFrame(frame);
  clip_ = make<ClipView>(Rect(Point{}, frame.size), this);
  vertical_ = new QScrollBar(Qt::Vertical, this);
  horizontal_ = new QScrollBar(Qt::Horizontal, this);
  vertical_->hide();
  horizontal_->hide();
  connect(vertical_, &QScrollBar::valueChanged, this, [this] { scrollerMoved(); });
  connect(horizontal_, &QScrollBar::valueChanged, this, [this] { scrollerMoved(); });
  tile();
}

ScrollView* ScrollView::enclosingScrollView(const View* view) {
  // The nearest clip view ends the search, even if its superview is no scroll view, and the result
  // is then null. A scroll view passed in yields the one around it, not itself.
  for (const View* v = view; v != nullptr; v = v->superview()) {
    if (auto* clip = qobject_cast<const ClipView*>(v)) return qobject_cast<ScrollView*>(clip->superview());
  }
  return nullptr;
}

void ScrollView::setDocumentView(View* view) {
  clip_->setDocumentView(view);
  tile();
}

void ScrollView::setHasVerticalScroller(bool on) {
  has_vertical_ = on;
  tile();
}

void ScrollView::setHasHorizontalScroller(bool on) {
  has_horizontal_ = on;
  tile();
}

void ScrollView::setAutohidesScrollers(bool on) {
  autohides_ = on;
  tile();
}

void ScrollView::setBorderType(quint64 type) {
  border_type_ = type;
  tile();
  update();
}

double ScrollView::borderWidth() const {
  switch (border_type_) {
    case kLineBorder:
    case kBezelBorder:
      return 1;
    case kGrooveBorder:
      return 2;
    default:
      return 0;
  }
}

void ScrollView::resizeSubviewsWithOldSize(const Size& old_size) {
  (void)old_size;
  tile();
}

void ScrollView::tile() {
  // The scroller setters may run before initWithFrame; there is nothing to lay out until the clip
  // view exists.
  if (clip_ == nullptr) return;
  const double b = borderWidth();
  const Size outer = bounds().size;
  double header_h = 0;
  TableHeaderView* header = nullptr;
  if (auto* table = qobject_cast<TableView*>(documentView())) header = table->headerView();
  if (header != nullptr) {
    header_h = header->frame().size.height;
    // The header belongs to the scroll view, not the clip view, so vertical scrolling does not
    // carry it away.
    if (header->superview() != this) addSubview(header);
  }
  const View* doc = documentView();
  const Size doc_size = doc != nullptr ? doc->frame().size : Size{};
  double inner_w = std::max(0.0, outer.width - 2 * b);
  double inner_h = std::max(0.0, outer.height - 2 * b - header_h);
  bool show_v = has_vertical_ && (!autohides_ || doc_size.height > inner_h);
  // A vertical scroller takes width, which can make the horizontal one necessary too.
  bool show_h = has_horizontal_ && (!autohides_ || doc_size.width > inner_w - (show_v ? kScrollerWidth : 0));
  // The reverse case: in a 200 by 200 area a document 210 wide and 190 high needs the horizontal
  // scroller, which leaves 185 of height, so the vertical one is needed as well.
  if (show_h && !show_v && has_vertical_ && autohides_) show_v = doc_size.height > inner_h - kScrollerWidth;
  if (show_v) inner_w = std::max(0.0, inner_w - kScrollerWidth);
  if (show_h) inner_h = std::max(0.0, inner_h - kScrollerWidth);
  // Unflipped: the clip sits at the bottom-left, above the horizontal scroller.
  const double clip_y = b + (show_h ? kScrollerWidth : 0);
  clip_->setFrame(Rect(b, clip_y, inner_w, inner_h));
  if (header != nullptr) header->setFrame(Rect(b, clip_y + inner_h, inner_w, header_h));
  // Qt's scroll bars live in Qt's top-down space.
  vertical_->setVisible(show_v);
  horizontal_->setVisible(show_h);
  if (show_v) {
    vertical_->setGeometry(static_cast<int>(b + inner_w), static_cast<int>(b), static_cast<int>(kScrollerWidth),
                           static_cast<int>(inner_h + header_h));
  }
  if (show_h) {
    horizontal_->setGeometry(static_cast<int>(b), static_cast<int>(outer.height - b - kScrollerWidth),
                             static_cast<int>(inner_w), static_cast<int>(kScrollerWidth));
  }
  // Needed even when the clip view's frame did not change, since the document's size may have.
  reflectScrolledClipView(clip_);
}

void ScrollView::reflectScrolledClipView(ClipView* clip) {
  if (clip != clip_ || vertical_ == nullptr) return;
  // Changing a bar's range or value emits valueChanged. Without the flag scrollerMoved would write
  // the rounded value back, turning an origin of 10.4 into 10.
  reflecting_ = true;
  const View* doc = documentView();
  const Rect visible = clip_->bounds();
  const Size doc_size = doc != nullptr ? doc->frame().size : Size{};
  // Rounded up so the bar's end reaches the last fraction of a point: 300.5 gives a range of 301,
  // and constrainScrollPoint holds the real position at 300.5.
  const int v_range = static_cast<int>(std::max(0.0, std::ceil(doc_size.height - visible.size.height)));
  const int h_range = static_cast<int>(std::max(0.0, std::ceil(doc_size.width - visible.size.width)));
  vertical_->setRange(0, v_range);
  vertical_->setPageStep(static_cast<int>(visible.size.height));
  vertical_->setSingleStep(static_cast<int>(line_scroll_));
  horizontal_->setRange(0, h_range);
  horizontal_->setPageStep(static_cast<int>(visible.size.width));
  // The scroller's top is the document's top: for an unflipped document that is its far end.
  const bool flipped = clip_->isFlipped();
  const double top_offset = flipped ? visible.origin.y : doc_size.height - visible.size.height - visible.origin.y;
  vertical_->setValue(static_cast<int>(std::lround(std::max(0.0, top_offset))));
  horizontal_->setValue(static_cast<int>(std::lround(visible.origin.x)));
  reflecting_ = false;
}

void ScrollView::scrollerMoved() {
  if (reflecting_ || documentView() == nullptr) return;
  const Rect visible = clip_->bounds();
  const double doc_h = documentView()->frame().size.height;
  const double v = vertical_->value();
  // The inverse of the offset in reflectScrolledClipView: for an unflipped document 500 high with
  // 200 visible, bar value 0 gives y = 300, the document's top.
  const double y = clip_->isFlipped() ? v : doc_h - visible.size.height - v;
  liveScrollToPoint(Point{static_cast<double>(horizontal_->value()), y});
}

void ScrollView::liveScrollToPoint(const Point& p) {
  // The rows laid out for the step and the observers of its notice all ask where the pointer is:
  // one read of the window server for the whole step.
  const Event::MouseLocationHold pointer;
  const Point before = clip_->bounds().origin;
  clip_->scrollToPoint(p);
  // Compared after limiting, so pushing against the document's edge posts nothing.
  if (clip_->bounds().origin == before) return;
  NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(kScrollViewDidLiveScrollNotification),
                                                           QVariant::fromValue<QObject*>(this));
}

void ScrollView::scrollWheel(const Event* e) {
  if (e == nullptr || documentView() == nullptr) return;
  const Point o = clip_->bounds().origin;
  // A wheel notch up (positive) shows what lies above: towards the document's top.
  const double dy = e->deltaY * line_scroll_ * 3;
  const double y = clip_->isFlipped() ? o.y - dy : o.y + dy;
  liveScrollToPoint(Point{o.x - e->deltaX * line_scroll_ * 3, y});
}

void ScrollView::drawRect(const Rect&) {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr) return;
  const double b = borderWidth();
  // Inset by half the line width so that a stroke centred on the rectangle stays inside the
  // bounds.
  if (b > 0) context->strokeRect(insetRect(bounds(), b / 2, b / 2), QColor(160, 160, 160), b);
}

}  // namespace platform
