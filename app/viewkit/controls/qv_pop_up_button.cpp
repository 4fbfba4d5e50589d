/*
 * Paints a complete pop-up button and works out where its parts go. drawWithFrame fills and
 * outlines a rounded shape, then drawInteriorWithFrame paints title and icon and places the two
 * side views. The rectangle helpers change nothing: side views sit at the two ends, the drawing
 * area lies between them, and the icon takes its left edge with the title after it. They read the
 * side views' current sizes, which the painting then sets again, so their results have to settle
 * on whole numbers from one painting to the next.
 */
#include "app/viewkit/controls/qv_pop_up_button.h"

#include <cfloat>
#include <cmath>

#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/resources/text_string_drawing.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/controls/side_views.h"

using platform::Rect;
using platform::View;

// Rounds the edges outward instead of rounding origin and size: (0.5, 1.2, 10, 5) ends at 10.5 and
// 6.2, so it becomes (0, 1, 11, 6). An empty rectangle gives the zero one, which loses its origin.
Rect QVIntegralRect(const Rect& r) {
  if (platform::isEmptyRect(r)) return Rect();
  const double x = std::floor(platform::minX(r)), y = std::floor(platform::minY(r));
  return Rect(x, y, std::ceil(platform::maxX(r)) - x, std::ceil(platform::maxY(r)) - y);
}

// Runs initVariable first and then overrides part of it: the radii go from 4 to 2, and fill and
// outline are switched on. In the reverse order those settings would be lost.
QVPopUpButtonCell::QVPopUpButtonCell() {
  initVariable();
  x_radius_ = y_radius_ = 2;
  top_space_ = 1;
  bottom_space_ = 1;
  is_draw_fill_ = true;
  is_draw_stroke_ = true;
  parent_enabled_ = true;
  draws_background_ = true;
  background_color_ = Color::whiteColor();
  draw_focus_ring_mask_ = true;
  number_of_lines_ = 1;
  text_alignment_ = 0;
  setLineBreakMode(4);
  text_color_ = Color::blackColor();
  base_font_ = QVBaseFont::systemFontOfSize(13);
  shadow_offset_ = platform::Size{0, -1};
  baseline_adjustment_ = 0;
  left_view_mode_ = right_view_mode_ = 3;
  setLeftView(platform::make<View>(Rect(0, 0, 8, 14)));
  auto* triangle = platform::make<QVBaseView>(Rect(0, 0, 9, 14));
  const QVImageSourceRef source =
      QVImageSource::sourceWithPathType(QString(), QStringLiteral("Document-popup-Triangle@2x"), QStringLiteral("png"), true);
  // Without the picture the triangle view is still installed, blank, and its 9 points of width
  // stay reserved.
  if (source) triangle->setImageNormal(source->imageDataWithIndex(0));
  triangle->setIsMouseEnabled(false);
  setRightView(triangle);
}

// The guarded pointers read null for a side view already destroyed along with its parent, so no
// dead view is passed on.
QVPopUpButtonCell::~QVPopUpButtonCell() {
  QVDeleteUnplacedSideViews({left_view_.data(), right_view_.data()});
}

// Not a full reset: the title's font, colours and line settings and the side views are untouched.
// Called on a finished cell it switches fill and outline off and brings the radii back to 4.
void QVPopUpButtonCell::initVariable() {
  x_radius_ = y_radius_ = 4;
  top_space_ = left_space_ = right_space_ = bottom_space_ = 0;
  is_draw_fill_ = false;
  is_draw_stroke_ = false;
  rect_fill_ = Color();
  rect_alpha_ = 1.0;
  rect_stroke_ = Color();
  rect_stroke_width_ = 1.0;
  rect_stroke_ = Color::colorWithCalibratedWhite(0.666, 1.0);
  rect_fill_ = Color::whiteColor();
  background_color_ = Color::whiteColor();
  call_next_responder_ = nullptr;
  is_call_next_responder_ = false;
}

// A new view without a parent is added to the button by updateSubviewsWithFrame at the next
// painting.
void QVPopUpButtonCell::setLeftView(View* view) { QVReplaceSideView(left_view_, view); }
void QVPopUpButtonCell::setRightView(View* view) { QVReplaceSideView(right_view_, view); }

// Modes 1, 2 and 3 count alike; with any other value the title area reserves no room for the view.
bool QVPopUpButtonCell::_isLeftViewVisible() const {
  return left_view_ != nullptr && left_view_mode_ >= 1 && left_view_mode_ <= 3;
}
bool QVPopUpButtonCell::_isRightViewVisible() const {
  return right_view_ != nullptr && right_view_mode_ >= 1 && right_view_mode_ <= 3;
}

// Only the size of b is used, so the result is relative to b's corner. An 8 by 14 view in a height
// of 22 gets (0, 4, 8, 14).
Rect QVPopUpButtonCell::leftViewRectForBounds(const Rect& b) const {
  if (left_view_ == nullptr) return Rect();
  const platform::Size s = left_view_->frame().size;
  return QVIntegralRect(Rect(0, b.size.height / 2 - s.height / 2, s.width, s.height));
}

// The extra half point can cost one point of height: 14 high in 22 starts at 4.5, is made integral
// as 4 to 19, and so becomes 15. The next pass centres 15 from 4 to 19 again, and the size holds.
Rect QVPopUpButtonCell::rightViewRectForBounds(const Rect& b) const {
  if (right_view_ == nullptr) return Rect();
  const platform::Size s = right_view_->frame().size;
  return QVIntegralRect(Rect(b.size.width - s.width, b.size.height / 2 - s.height / 2 + 0.5, s.width, s.height));
}

Rect QVPopUpButtonCell::theDrawingRectForBounds(const Rect& b) const {
  Rect d = b;
  // The spaces go in as top, left, right, bottom. A side view that does not count as visible is
  // passed as an empty rectangle.
  d = QVInsetBySpacesAndSideViews(d, top_space_, left_space_, right_space_, bottom_space_,
                                  _isLeftViewVisible() ? leftViewRectForBounds(b) : Rect(),
                                  _isRightViewVisible() ? rightViewRectForBounds(b) : Rect());
  return QVIntegralRect(d);
}

Rect QVPopUpButtonCell::titleRectForBounds(const Rect& b) const {
  Rect d = theDrawingRectForBounds(b);
  // The icon's width and a gap of 4 come off the left: a 16-point icon moves the title 20 points
  // right and narrows it by 20.
  if (image()) {
    const double w = image()->size().width();
    d.origin.x += w + 4;
    d.size.width -= w + 4;
  }
  return d;
}

Rect QVPopUpButtonCell::imageRectForBounds(const Rect& b) const {
  Rect d = theDrawingRectForBounds(b);
  // Without an icon the size is zero but the origin is still that of the drawing area.
  if (!image()) return Rect(d.origin, platform::Size{0, 0});
  d.size.width = image()->size().width();
  return d;
}

// The shape follows the view's bounds, not the frame passed in. The outer save and restore enclose
// everything, so the clip set here also holds title and icon inside the rounded shape and ends
// with this call.
void QVPopUpButtonCell::drawWithFrame(const Rect& frame, View* view) {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr || view == nullptr) return;
  context->saveGraphicsState();
  platform::BezierPath path =
      platform::BezierPath::bezierPathWithRoundedRect(platform::insetRect(view->bounds(), 0.5, 0.5), x_radius_, y_radius_);
  path.setLineWidth(1);
  path.addClip();
  if (is_draw_fill_) {
    // An enabled cell with a null background colour paints no fill; a disabled one takes the
    // system control colour whatever background is set.
    if (parent_enabled_) {
      if (!background_color_.isNull()) {
        context->setFillColor(background_color_.toQColor());
        path.fill();
      }
    } else {
      context->setFillColor(Color::controlColor().toQColor());
      path.fill();
    }
  }
  if (is_draw_stroke_ || isBordered()) {
    // Focus replaces the normal outline instead of adding to it, and shows only where an outline
    // is drawn at all.
    if (is_cell_focus_ && draw_focus_ring_mask_) {
      path.setLineWidth(2);
      context->setStrokeColor(Color::keyboardFocusIndicatorColor().toQColor());
      path.stroke();
    } else if (!rect_stroke_.isNull()) {
      context->setStrokeColor(rect_stroke_.toQColor());
      path.stroke();
    }
  }
  // The platform's bezel is not drawn: this cell paints the whole control.
  drawInteriorWithFrame(theDrawingRectForBounds(frame), view);
  context->restoreGraphicsState();
}

// Ignores its frame and starts from the view's bounds with 2.5 points off each side: 100 by 22
// becomes (2.5, 0, 95, 22).
void QVPopUpButtonCell::drawInteriorWithFrame(const Rect&, View* view) {
  if (platform::GraphicsContext::current() == nullptr || view == nullptr) return;
  Rect inner = view->bounds();
  inner.origin.x += 2.5;
  inner.size.width -= 5;
  drawTextWithFrame(titleRectForBounds(inner), view);
  if (image()) drawIconWithFrame(imageRectForBounds(inner), view);
  updateSubviewsWithFrame(inner, view);
}

// An example of the rounding: at a width of 95.5 a 9-point right view would start at 86.5, be
// widened to 86 to 96, and have 11 points at the next painting. Rounded to 96 it stays at 87 to
// 96.
void QVPopUpButtonCell::updateSubviewsWithFrame(const Rect& frame, View* view) {
  // Whole-number sides: a side view's rectangle is made integral from its own last size, so at a
  // fractional edge it would widen by a point at every painting until the title had no room.
  const Rect local(0, 0, std::round(frame.size.width), std::round(frame.size.height));
  for (View* side : {left_view_.data(), right_view_.data()}) {
    if (side == nullptr) continue;
    // Tested at each painting, so a side view that has been taken out of its parent is put back.
    if (side->superview() == nullptr) view->addSubview(side);
    const Rect r = side == left_view_.data() ? leftViewRectForBounds(local) : rightViewRectForBounds(local);
    // An empty result leaves the old frame, because a view set to zero size would measure as zero
    // from then on.
    if (!platform::isEmptyRect(r)) side->setFrame(r);
  }
}

void QVPopUpButtonCell::drawTextWithFrame(const Rect& t, View*) {
  const QString title = this->title();
  if (title.isEmpty()) return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  // Keeps the shadow and fill colour set below from reaching the icon, which is painted
  // afterwards.
  context->saveGraphicsState();
  QSizeF constraint(t.size.width, t.size.height);
  // With a line height of 16 and a limit of 2 the text may be 32 high. A limit of 0 leaves the
  // title rectangle's own height as the bound.
  if (number_of_lines_ > 0 && base_font_) constraint.setHeight(base_font_->lineHeight() * double(number_of_lines_));
  const QSizeF used = base_font_ ? QVTextStringDrawing::sizeWithFont(title, base_font_, constraint, lineBreakMode())
                                 : QSizeF(0, 0);
  // Centred on whole points: text 15 high in a height of 20 has 2.5 to spare above it, which
  // rounds to 3.
  const Rect text_rect(t.origin.x, t.origin.y + std::round(float((t.size.height - used.height()) / 2)), t.size.width,
                       used.height());
  if (!shadow_color_.isNull()) {
    // A sharp shadow (blur 0); the offset's height points up on screen.
    context->setShadow(
        platform::ShadowState{shadow_offset_.width, shadow_offset_.height, 0, shadow_color_.toQColor()});
  }
  const Color colour = isHighlighted() && !highlighted_text_color_.isNull() ? highlighted_text_color_ : text_color_;
  context->setFillColor(colour.toQColor());
  drawTextInRect(text_rect, title);
  context->restoreGraphicsState();
}

void QVPopUpButtonCell::drawTextInRect(const Rect& r, const QString& title) {
  QVTextStringDrawing::drawInRect(title, QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), base_font_,
                                  lineBreakMode(), int(text_alignment_));
}

void QVPopUpButtonCell::drawIconWithFrame(const Rect& r, View*) {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr || !image()) return;
  const QSizeF s = image()->size();
  context->saveGraphicsState();
  // Drawn at the image's own size and centred in r, so a rectangle of another height moves the
  // icon but does not scale it.
  image()->drawInRect(QRectF(r.origin.x + r.size.width / 2 - s.width() / 2,
                             r.origin.y + r.size.height / 2 - s.height() / 2, s.width(), s.height()),
                      QRectF(), platform::CompositingOperation::kSourceOver, 1.0, true);
  context->restoreGraphicsState();
}
