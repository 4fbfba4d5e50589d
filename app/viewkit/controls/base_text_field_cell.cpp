/*
 * Draws the field's background, text and border, and works out where the text, the field editor
 * and the two side views go. The drawing methods ignore the frame they are given and measure from
 * the view's bounds, so painting, editing and the border agree on one geometry.
 * textDrawingRectForBounds is the shared centre: the editor and hit testing both use it. The focus
 * flag, set when editing starts and cleared when it ends, selects the border colour in
 * strokeBorder. Side views start out in the cell and become the field's once
 * updateSubviewsWithFrame adds them.
 */
#include "app/viewkit/controls/base_text_field_cell.h"

#include <algorithm>

#include "app/platform/appkit/text_field.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/util/screen_additions.h"
#include "app/viewkit/resources/contorl_utility.h"
#include "app/viewkit/controls/side_views.h"

using platform::Rect;
using platform::View;

QVBaseTextFieldCell::QVBaseTextFieldCell() {
  // Comes first because it sets the radii to 4, which the next line lowers to 2 for a cell used
  // without the field's own setup.
  initVariable();
  x_radius_ = y_radius_ = 2.0;
  is_cell_focus_ = false;
  parent_enabled_ = true;
  setDrawsBackground(true);
  draw_focus_ring_mask_ = true;
  setAlignment(0);
  setLineBreakMode(4);
  left_view_mode_ = right_view_mode_ = 3;
  // Empty views stand in until real ones are set. Mode 3 counts them as visible, but with no size
  // they take no room from the text.
  setLeftView(platform::make<View>(Rect()));
  setRightView(platform::make<View>(Rect()));
}

QVBaseTextFieldCell::~QVBaseTextFieldCell() {
  // Views already added belong to the field; the others are still ours.
  QVDeleteUnplacedSideViews({left_view_.data(), right_view_.data()});
}

void QVBaseTextFieldCell::initVariable() {
  x_radius_ = y_radius_ = 4.0;
  top_space_ = left_space_ = right_space_ = bottom_space_ = 0;
  is_draw_fill_ = false;
  is_draw_stroke_ = false;
  rect_fill_ = Color();
  rect_alpha_ = 1.0;
  rect_stroke_ = Color();
  rect_stroke_width_ = 1.0;
  rect_stroke_ = Color::colorWithCalibratedWhite(0.666, 1.0);
  rect_fill_ = Color::whiteColor();
  setBackgroundColor(Color::whiteColor());
  call_next_responder_ = nullptr;
  is_call_next_responder_ = false;
}

void QVBaseTextFieldCell::setLeftView(View* view) { QVReplaceSideView(left_view_, view); }
void QVBaseTextFieldCell::setRightView(View* view) { QVReplaceSideView(right_view_, view); }

// Mode 3 shows the view at all times, 1 during editing and 2 outside it; another value, such as 0,
// hides it. The text rectangle gives up room to a side view only when this answers true.
bool QVBaseTextFieldCell::showsForMode(const View* view, qint64 mode) const {
  if (view == nullptr) return false;
  return mode == 3 || (mode == 1 && editing_) || (mode == 2 && !editing_);
}

bool QVBaseTextFieldCell::_isLeftViewVisible() const { return showsForMode(left_view_.data(), left_view_mode_); }
bool QVBaseTextFieldCell::_isRightViewVisible() const { return showsForMode(right_view_.data(), right_view_mode_); }

// Sits at the left edge, centred vertically: a view 16 high in a field 24 high gets y = 4. The
// origin of the bounds is not added, so callers pass a rectangle that starts at zero.
Rect QVBaseTextFieldCell::leftViewRectForBounds(const Rect& b) const {
  const View* v = left_view_.data();
  if (v == nullptr) return Rect();
  const platform::Size s = v->frame().size;
  return Rect(0, b.size.height / 2 - s.height / 2, s.width, s.height);
}

// The view's own width sets the position: 16 wide in a field 200 wide gives x = 184.
Rect QVBaseTextFieldCell::rightViewRectForBounds(const Rect& b) const {
  const View* v = right_view_.data();
  if (v == nullptr) return Rect();
  const platform::Size s = v->frame().size;
  return Rect(b.size.width - s.width, b.size.height / 2 - s.height / 2, s.width, s.height);
}

Rect QVBaseTextFieldCell::textDrawingRectForBounds(const Rect& b) const {
  Rect r = border_style_ != 0 ? borderRectForBounds(b) : b;
  r = QVInsetBySpacesAndSideViews(r, top_space_, left_space_, right_space_, bottom_space_,
                                  _isLeftViewVisible() ? leftViewRectForBounds(b) : Rect(),
                                  _isRightViewVisible() ? rightViewRectForBounds(b) : Rect());
  // Shrinks the rectangle to the height of the text and centres it. With no border style and no
  // spaces, text 14 high in a field 24 high gets y = 5 and height 14. A text that measures zero
  // both ways leaves the rectangle as it was.
  const QSizeF s = testAttributedString().size();
  if (s.width() != 0 || s.height() != 0) {
    r.origin.y = (r.size.height - s.height()) / 2;
    r.size.height = s.height();
  }
  return r;
}

// Finds something to measure: the value, else the placeholder, else a one-character sample in the
// current font and colour. The sample gives an empty field a line height, so the editor opens
// centred in it too. It is measured, not drawn.
platform::AttributedString QVBaseTextFieldCell::testAttributedString() const {
  const platform::AttributedString value = attributedStringValue();
  if (value.length() > 0) return value;
  const platform::AttributedString placeholder = placeholderAttributedString();
  if (placeholder.length() > 0) return placeholder;
  return platform::AttributedString(QStringLiteral("空"), NSContorlUtility::attributeStringInfo(textColor(), font()));
}

// Can run at each resize and paint: a view is added only while it has no superview, and repeated
// calls with the same frame give the same positions.
void QVBaseTextFieldCell::updateSubviewsWithFrame(const Rect& frame, View* view) {
  if (view == nullptr) return;
  const Rect local(0, 0, frame.size.width, frame.size.height);
  View* left = left_view_.data();
  if (left != nullptr) {
    if (left->superview() == nullptr) view->addSubview(left);
    const Rect r = leftViewRectForBounds(local);
    // The rectangle takes its size from the view, so an empty one means the view has no size yet
    // and its frame is left alone.
    if (!platform::isEmptyRect(r)) left->setFrame(r);
  }
  View* right = right_view_.data();
  if (right != nullptr) {
    if (right->superview() == nullptr) view->addSubview(right);
    const Rect r = rightViewRectForBounds(local);
    if (!platform::isEmptyRect(r)) right->setFrame(r);
  }
}

// Takes only the line width from the path; borderRing builds the shape again. The focus colour
// needs a focused cell, the ring switched on and an active window. Otherwise the stroke colour is
// used, and if that is null nothing is drawn.
void QVBaseTextFieldCell::strokeBorder(const platform::BezierPath& path, View* view) const {
  const bool focused = is_cell_focus_ && draw_focus_ring_mask_ && view != nullptr &&
                       QVSessivo_Additions::isWindowActive(view->window());
  Color colour;
  if (focused) {
    colour = focus_ring_color_.isNull() ? Color::keyboardFocusIndicatorColor() : focus_ring_color_;
  } else if (!rect_stroke_.isNull()) {
    colour = rect_stroke_;
  } else {
    return;
  }
  // The line is filled as the ring it covers: Qt strokes a thin antialiased line pixel by pixel,
  // which took most of a small dialog's first paint, and the ring's pixels are the line's within
  // a level or two.
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  // The fill colour is borrowed for the ring and put back, so callers find theirs unchanged.
  const QColor fill = context->fillColor();
  context->setFillColor(colour.toQColor());
  borderRing(path.lineWidth(), view).fill();
  context->setFillColor(fill);
}

// For a view of 100 by 24, radius 4 and width 1, the middle line is 98 by 22 at (1, 1). The outer
// edge is then 99 by 23 with radius 4.5 and the inner one 97 by 21 with radius 3.5.
platform::BezierPath QVBaseTextFieldCell::borderRing(double width, View* view) const {
  const Rect r = focusRingMaskBoundsForFrame(Rect(), view);
  const double h = width / 2;
  // A rounded corner's edges are arcs half a line farther and nearer; a square one stays square.
  platform::BezierPath ring = platform::BezierPath::bezierPathWithRoundedRect(
      platform::insetRect(r, -h, -h), x_radius_ > 0 ? x_radius_ + h : 0, y_radius_ > 0 ? y_radius_ + h : 0);
  // A radius smaller than half the line would go negative on the inner edge, so it stops at zero
  // and that corner is square.
  ring.appendBezierPathWithRoundedRect(platform::insetRect(r, h, h), std::max(0.0, x_radius_ - h),
                                       std::max(0.0, y_radius_ - h));
  // Even-odd leaves the area inside both outlines unfilled; without it the ring could cover the
  // text.
  ring.setWindingRule(platform::WindingRule::kEvenOdd);
  return ring;
}

platform::BezierPath QVBaseTextFieldCell::borderPath(View* view) const {
  // 1.5 points on a high-resolution screen, so that the line stays one device pixel and a half.
  const double w = view != nullptr && QVSessivo_Additions::isRetinaDisplay(view) ? 1.5 : 1.0;
  platform::BezierPath p = platform::BezierPath::bezierPathWithRoundedRect(focusRingMaskBoundsForFrame(Rect(), view),
                                                                           x_radius_, y_radius_);
  p.setLineWidth(w);
  return p;
}

void QVBaseTextFieldCell::drawWithFrame(const Rect&, View* view) {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  context->saveGraphicsState();
  const Rect o = focusRingMaskBoundsForFrame(Rect(), view);
  // The clip and the fill do not depend on the line width, which asks the screen: only the
  // border, when there is one, takes borderPath's.
  const platform::BezierPath p = platform::BezierPath::bezierPathWithRoundedRect(o, x_radius_, y_radius_);
  p.addClip();
  if (is_draw_fill_ || drawsBackground()) {
    // A disabled field gets the control colour even when its background colour is null.
    if (!parent_enabled_) {
      context->setFillColor(Color::controlColor().toQColor());
      p.fill();
    } else if (!backgroundColor().isNull()) {
      context->setFillColor(backgroundColor().toQColor());
      p.fill();
    }
  }
  platform::TextFieldCell::drawWithFrame(o, view);
  // Drawn after the background and the base class's content, so neither can paint over the line.
  if (is_draw_stroke_ || isBordered()) strokeBorder(borderPath(view), view);
  context->restoreGraphicsState();
}

void QVBaseTextFieldCell::drawInteriorWithFrame(const Rect&, View* view) {
  if (platform::GraphicsContext::current() == nullptr || view == nullptr) return;
  drawTextInRect(titleRectForBounds(view->bounds()), view);
  // Catches side views set since the last resize, which have no superview yet.
  updateSubviewsWithFrame(view->bounds(), view);
}

// The one point margin leaves room for the outer half of the border, at most 0.75 points, inside
// the view.
Rect QVBaseTextFieldCell::focusRingMaskBoundsForFrame(const Rect&, View* view) const {
  return platform::insetRect(view != nullptr ? view->bounds() : Rect(), 1.0, 1.0);
}

void QVBaseTextFieldCell::drawFocusRingMaskWithFrame(const Rect&, View* view) {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  context->saveGraphicsState();
  if (is_draw_stroke_ || isBordered()) strokeBorder(borderPath(view), view);
  context->restoreGraphicsState();
}

// The editor gets the text rectangle instead of the given frame, which keeps it clear of visible
// side views and level with the centred line.
void QVBaseTextFieldCell::editWithFrame(const Rect&, platform::TextField* view, const platform::Event* event) {
  if (view == nullptr) return;
  platform::TextFieldCell::editWithFrame(textDrawingRectForBounds(view->bounds()), view, event);
  drawFocusRingMaskWithFrame(view->bounds(), view);
  // Set before the repaint is requested, so that paint uses the focus colour.
  is_cell_focus_ = true;
  view->setNeedsDisplay(true);
}

// Needs the same steps as editWithFrame, since editing can start with a selection; change the two
// together.
void QVBaseTextFieldCell::selectWithFrame(const Rect&, platform::TextField* view, int start, int length) {
  if (view == nullptr) return;
  platform::TextFieldCell::selectWithFrame(textDrawingRectForBounds(view->bounds()), view, start, length);
  drawFocusRingMaskWithFrame(view->bounds(), view);
  is_cell_focus_ = true;
  view->setNeedsDisplay(true);
}

// Asks for no repaint itself; the field's textDidEndEditing does that.
void QVBaseTextFieldCell::endEditing(platform::TextField* view) {
  platform::TextFieldCell::endEditing(view);
  is_cell_focus_ = false;
}

// The text rectangle is only as high as its line, so with text 14 high in a field 24 high a point
// at y = 2 counts as no hit. Side views and spaces at the edges are left out as well.
unsigned QVBaseTextFieldCell::hitTestForPoint(const platform::Point& p, const Rect& frame, View* view) const {
  if (!platform::pointInRect(p, textDrawingRectForBounds(frame))) return platform::kCellHitNone;
  return platform::TextFieldCell::hitTestForPoint(p, frame, view);
}

// The radius is half the shorter side, 10 for a rectangle of 100 by 20, which rounds the ends
// fully. A side of 2 or less goes to the plain rounded rectangle, as the insets would leave
// nothing for the arcs.
platform::BezierPath QVBaseTextFieldCell::bezierPathArcWithRect(const Rect& q) {
  platform::BezierPath path;
  const double r = std::min(q.size.width, q.size.height) / 2;
  if (q.size.width > 2 && q.size.height > 2 && r > 1) {
    const Rect inner = platform::insetRect(platform::insetRect(q, 0.5, 0.5), r, r);
    path.appendBezierPathWithArcWithCenter({platform::maxX(inner), platform::maxY(inner)}, r, 0, 90, false);
    path.appendBezierPathWithArcWithCenter({platform::minX(inner), platform::maxY(inner)}, r, 90, 180, false);
    path.appendBezierPathWithArcWithCenter({platform::minX(inner), platform::minY(inner)}, r, 180, 270, false);
    path.appendBezierPathWithArcWithCenter({platform::maxX(inner), platform::minY(inner)}, r, 270, 360, false);
  } else {
    path.appendBezierPathWithRoundedRect(q, r, r);
  }
  path.closePath();
  return path;
}
