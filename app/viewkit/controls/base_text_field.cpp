/*
 * Passes look settings on to the cell and asks for a repaint, and turns focus changes and field
 * editor callbacks into delegate calls and notifications. Taking first responder runs the begin
 * step; the editor's own callbacks run the change and end steps, and these three steps call the
 * delegate first and post second. Most setters go through baseCell() without a test, so the base
 * class's initWithFrame has to run before them. Side views are held by the cell but become
 * subviews of the field, placed on resize and again at paint.
 */
#include "app/viewkit/controls/base_text_field.h"

#include <algorithm>

#include "app/platform/appkit/window.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/screen_additions.h"

using platform::Rect;

// The field is its own delegate, set in initWithFrame, so that link is cut before anything else
// goes. The tracking area was created with this field as its owner and the cell keeps a parent
// pointer; both would outlast the members they point at. A field without a cell skips the last
// step.
QVBaseTextField::~QVBaseTextField() {
  setDelegate(nullptr);
  call_delegate_ = nullptr;
  if (tracking_area_) removeTrackingArea(tracking_area_);
  tracking_area_.reset();
  if (cell() != nullptr) baseCell()->setParentView(nullptr);
}

// Calling initVariable from here rather than from a constructor lets a subclass's override run. An
// override that does not call the base version has to set the radii, colours and draw flags
// itself.
void QVBaseTextField::initWithFrame(const Rect& frame) {
  platform::TextField::initWithFrame(frame);
  initVariable();
  setWantsLayer(true);
  setFont(QVBaseFont::systemFontOfSize(12.0));
  setBorderStyle(0);
  setTextColor(Color::blackColor());
  setTextAlignment(0);
  setLeftViewMode(3);
  setRightViewMode(3);
  setClearButtonMode(0);
  setEnabled(true);
  setDelegate(this);
  setCursor(Qt::IBeamCursor);
  baseCell()->setParentEnabled(true);
}

void QVBaseTextField::resizeSubviewsWithOldSize(const platform::Size& old_size) {
  platform::TextField::resizeSubviewsWithOldSize(old_size);
  // Placed with the field rather than at its first paint, where adding them marked the window
  // dirty again: a new window was painted twice before it showed.
  if (cell() != nullptr) baseCell()->updateSubviewsWithFrame(bounds(), this);
}

// Overrides the cell constructor's choices: its corner radius of 2 becomes 4, and the background
// it switched on goes off through setIsDrawFill(false). The white fill and grey stroke near the
// end replace the null colours set just before, so they are ready when drawing is switched on.
void QVBaseTextField::initVariable() {
  setXRadius(4.0);
  setYRadius(4.0);
  top_space_ = left_space_ = right_space_ = bottom_space_ = 0;
  setIsDrawFill(false);
  setIsDrawStroke(false);
  setRectFill(Color());
  rect_alpha_ = 1.0;
  setRectStroke(Color());
  setRectStrokeWidth(1.0);
  setRectStroke(Color::colorWithCalibratedWhite(0.666, 1.0));
  setRectFill(Color::whiteColor());
  setBackgroundColor(Color::whiteColor());
  call_next_responder_ = nullptr;
  is_call_next_responder_ = false;
  can_set_first_responder_ = true;
}

void QVBaseTextField::setXRadius(double r) {
  x_radius_ = r;
  baseCell()->setXRadius(r);
  setNeedsDisplay(true);
}

void QVBaseTextField::setYRadius(double r) {
  y_radius_ = r;
  baseCell()->setYRadius(r);
  setNeedsDisplay(true);
}

// The cell paints its background when either its own flag or drawsBackground is set, so both are
// written; clearing one alone would leave the fill on.
void QVBaseTextField::setIsDrawFill(bool on) {
  baseCell()->setIsDrawFill(on);
  setDrawsBackground(on);
  setNeedsDisplay(true);
}

// Turning this off does not remove the border of a bordered field, since isDrawStroke and the cell
// also accept isBordered().
void QVBaseTextField::setIsDrawStroke(bool on) {
  baseCell()->setIsDrawStroke(on);
  setNeedsDisplay(true);
}

void QVBaseTextField::setRectFill(const Color& c) {
  rect_fill_ = c;
  baseCell()->setRectFill(c);
  // The cell's drawWithFrame fills with its background colour, not with rectFill, so this is the
  // call that changes what is painted.
  baseCell()->setBackgroundColor(c);
  setNeedsDisplay(true);
}

void QVBaseTextField::setRectStroke(const Color& c) {
  rect_stroke_ = c;
  baseCell()->setRectStroke(c);
  setNeedsDisplay(true);
}

// Read by drawRectInRect; the cell's own border takes its width from borderPath, 1 or 1.5 points.
void QVBaseTextField::setRectStrokeWidth(double w) {
  rect_stroke_width_ = w;
  if (isDrawStroke()) setNeedsDisplay(true);
}

void QVBaseTextField::setDrawFocusRingMask(bool on) {
  baseCell()->setDrawFocusRingMask(on);
  setNeedsDisplay(true);
}

void QVBaseTextField::setFocusRingColor(const Color& c) {
  focus_ring_color_ = c;
  baseCell()->setFocusRingColor(c);
  setNeedsDisplay(true);
}

// Runs the change step even when the text is the same as before. A delegate that calls setText
// from textFieldDidChange therefore re-enters this method and needs its own stopping condition.
// Typing does not update text_, which is why text() reads the string value instead.
void QVBaseTextField::setText(const QString& text) {
  text_ = text.isNull() ? QStringLiteral("") : text;
  setStringValue(text_);
  _textDidChange();
}

void QVBaseTextField::setPlaceholder(const QString& text) {
  placeholder_ = text.isNull() ? QStringLiteral("") : text;
  setPlaceholderString(placeholder_);
}

void QVBaseTextField::setFont(const QVBaseFontRef& font) {
  font_ = font;
  platform::TextField::setFont(font ? font->NSFont() : platform::Font());
}

void QVBaseTextField::setBorderStyle(qint64 s) {
  if (s == border_style_) return;
  border_style_ = s;
  setNeedsDisplay(true);
}

// The repaint does more than refresh: a view set after the last resize is added to the field when
// the cell next draws its interior.
void QVBaseTextField::setLeftView(platform::View* v) { baseCell()->setLeftView(v); setNeedsDisplay(true); }
void QVBaseTextField::setRightView(platform::View* v) { baseCell()->setRightView(v); setNeedsDisplay(true); }
void QVBaseTextField::setLeftViewMode(qint64 m) { baseCell()->setLeftViewMode(m); setNeedsDisplay(true); }
void QVBaseTextField::setRightViewMode(qint64 m) { baseCell()->setRightViewMode(m); setNeedsDisplay(true); }
void QVBaseTextField::setClearButtonMode(qint64 m) { baseCell()->setClearButtonMode(m); setNeedsDisplay(true); }

bool QVBaseTextField::canBecomeFirstResponder() const {
  if (isHidden() || !isEnabled()) return false;
  return can_set_first_responder_;
}

// The begin step waits for the base class's success, so a refused focus sends no message and
// leaves editing_ as it was.
bool QVBaseTextField::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  const bool ok = platform::TextField::becomeFirstResponder();
  if (ok) _textDidBeginEditing();
  return ok;
}

bool QVBaseTextField::isFirstResponder() const {
  platform::Window* w = window();
  return w != nullptr && w->firstResponder() == static_cast<const platform::Responder*>(this);
}

// Answers false without ending anything unless the field itself is first responder, which also
// covers the time when the field editor holds that place.
bool QVBaseTextField::endTextEditing(bool force) {
  if (!isFirstResponder()) return false;
  if (force || canResignFirstResponder()) return platform::TextField::resignFirstResponder();
  return false;
}

void QVBaseTextField::setEnabled(bool on) {
  platform::TextField::setEnabled(on);
  // The cell keeps its own copy because it picks the disabled background from it while drawing.
  baseCell()->setParentEnabled(on);
}

// The field travels as a QObject pointer, so an observer has to unwrap that type and cast it.
void QVBaseTextField::post(const char* name) {
  platform::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name),
                                                                     QVariant::fromValue<QObject*>(this));
}

void QVBaseTextField::_textDidBeginEditing() {
  bool clear = clears_on_begin_editing_;
  // The delegate is asked only when the field is set to clear, so it can veto a clear but not
  // request one. No answer counts as yes.
  if (clear && call_delegate_ != nullptr) clear = call_delegate_->textFieldShouldClear(this).value_or(clear);
  if (clear) {
    // After the current event: the begin step's messages come first.
    QPointer<QVBaseTextField> self(this);
    platform::RunLoop::main()->perform(
        [self] {
          // The pointer is null if the field was destroyed before the run loop got here. Going
          // through setText means the clear also sends the change messages, after the begin ones.
          if (self) self->setText(QStringLiteral(""));
        },
        {QString::fromLatin1(platform::kDefaultRunLoopMode)}, 0, this, "setText:");
  }
  // Set before the messages go out, so a delegate or observer that asks isEditing() gets true.
  editing_ = true;
  setNeedsDisplay(true);
  if (call_delegate_ != nullptr) call_delegate_->textFieldDidBeginEditing(this);
  post(kQVTextFieldTextDidBeginEditingNotification);
}

// The base class runs for its effects and its answer is dropped; the replaceable step decides.
bool QVBaseTextField::textShouldBeginEditing(platform::FieldEditor* editor) {
  platform::TextField::textShouldBeginEditing(editor);
  return _textShouldBeginEditing();
}

// A delegate may thus hear textFieldDidBeginEditing twice in one session, here and from the begin
// step, so its handler should bear repetition.
bool QVBaseTextField::_textShouldBeginEditing() {
  if (call_delegate_ != nullptr) call_delegate_->textFieldDidBeginEditing(this);
  return true;
}

// Does not run the begin step, which belongs to becomeFirstResponder; it only marks the cell
// focused, so that its border takes the focus colour.
void QVBaseTextField::textDidBeginEditing(const platform::Notification& n) {
  platform::TextField::textDidBeginEditing(n);
  baseCell()->setIsCellFocus(true);
  setNeedsDisplay(true);
}

void QVBaseTextField::textDidChange(const platform::Notification& n) {
  platform::TextField::textDidChange(n);
  _textDidChange();
}

void QVBaseTextField::_textDidChange() {
  if (call_delegate_ != nullptr) call_delegate_->textFieldDidChange(this);
  post(kQVTextFieldTextDidChangeNotification);
}

bool QVBaseTextField::textShouldEndEditing(platform::FieldEditor* editor) {
  platform::TextField::textShouldEndEditing(editor);
  return _textShouldEndEditing();
}

// The delegate is informed but cannot hold the editor open: its answer is not used, and a subclass
// wanting a veto overrides this step.
bool QVBaseTextField::_textShouldEndEditing() {
  if (call_delegate_ != nullptr) call_delegate_->textFieldShouldEndEditing(this);
  return true;
}

void QVBaseTextField::textDidEndEditing(const platform::Notification& n) {
  platform::TextField::textDidEndEditing(n);
  // Cleared before the end step, so a repaint caused by the delegate already shows the normal
  // border.
  baseCell()->setIsCellFocus(false);
  _textDidEndEditing();
  setNeedsDisplay(true);
}

void QVBaseTextField::_textDidEndEditing() {
  editing_ = false;
  setNeedsDisplay(true);
  if (call_delegate_ != nullptr) call_delegate_->textFieldDidEndEditing(this);
  post(kQVTextFieldTextDidEndEditingNotification);
}

// True stands both for no delegate and for a delegate that gives no answer.
bool QVBaseTextField::_textDidReceiveReturnKey() {
  if (call_delegate_ == nullptr) return true;
  return call_delegate_->textFieldShouldReturn(this).value_or(true);
}

// The delegate hears of the click after the base class has dealt with it, and its result is
// ignored, so a click cannot be swallowed the way a key can.
void QVBaseTextField::mouseDown(const platform::Event* e) {
  platform::TextField::mouseDown(e);
  if (event_delegate_ != nullptr) event_delegate_->textFieldMouseDown(this, e);
}

void QVBaseTextField::mouseUp(const platform::Event* e) {
  platform::TextField::mouseUp(e);
  if (event_delegate_ != nullptr) event_delegate_->textFieldMouseUp(this, e);
}

void QVBaseTextField::keyDown(const platform::Event* e) {
  // Here true means the key still goes to the base class; a false from the delegate stops it.
  const bool handled = event_delegate_ == nullptr || event_delegate_->textFieldKeyDown(this, e).value_or(true);
  if (handled) platform::TextField::keyDown(e);
}

void QVBaseTextField::keyUp(const platform::Event* e) {
  const bool handled = event_delegate_ == nullptr || event_delegate_->textFieldKeyUp(this, e).value_or(true);
  if (handled) platform::TextField::keyUp(e);
}

void QVBaseTextField::updateTrackingAreas() {
  platform::TextField::updateTrackingAreas();
  // An area keeps the bounds it was made with, so the old one is replaced at each update; leaving
  // it in place would add a second source of enter and exit events.
  if (tracking_area_) removeTrackingArea(tracking_area_);
  tracking_area_ = std::make_shared<platform::TrackingArea>(
      bounds(), platform::kTrackingMouseEnteredAndExited | platform::kTrackingActiveAlways, this);
  addTrackingArea(tracking_area_);
}

bool QVBaseTextField::hitMouseInView() const { return QVSessivo_Additions::hitMouseLocationInView(this); }

void QVBaseTextField::viewDidHide() {
  platform::TextField::viewDidHide();
  // A view hidden under a still mouse would otherwise keep its hover state. The event is null, so
  // overrides of mouseEntered and mouseExited must not read it unchecked.
  mouseExited(nullptr);
}

void QVBaseTextField::viewDidUnhide() {
  platform::TextField::viewDidUnhide();
  if (hitMouseInView()) mouseEntered(nullptr);
}

void QVBaseTextField::viewDidMoveToWindow() {
  platform::TextField::viewDidMoveToWindow();
  // Leaving a window counts as an exit too, whatever the mouse position.
  if (window() != nullptr && hitMouseInView()) {
    mouseEntered(nullptr);
  } else {
    mouseExited(nullptr);
  }
}

// Works from the bounds and ignores its argument. With bounds of 100 by 20, line width 1 and radii
// of 4, the outline is inset to 99 by 19 at 0.5, and the arc centres lie on the rectangle from
// (4.5, 4.5) to (95.5, 15.5). The context's fill and stroke colours are left changed.
void QVBaseTextField::drawRectInRect(const Rect&) {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  const double w = rect_stroke_width_;
  const Rect b = bounds();
  platform::BezierPath path;
  path.setLineWidth(w);
  if (b.size.width < 2 || b.size.height < 2 || (x_radius_ < 2 && y_radius_ < 2)) {
    path.appendBezierPathWithRoundedRect(b, x_radius_, y_radius_);
  } else {
    const Rect r = w > 1 ? platform::insetRect(b, w, w) : platform::insetRect(b, 0.5, 0.5);
    // Limits the radius to half the shorter side, so the rectangle of arc centres cannot turn
    // inside out: a 5 point height brings a radius of 4 down to 2.5.
    const double half = std::min(r.size.width, r.size.height) / 2;
    const double rx = std::min(half, x_radius_), ry = std::min(half, y_radius_);
    const Rect c = platform::insetRect(r, rx, ry);
    path.appendBezierPathWithArcWithCenter({platform::maxX(c), platform::maxY(c)}, rx, 0, 90);
    path.appendBezierPathWithArcWithCenter({platform::minX(c), platform::maxY(c)}, rx, 90, 180);
    path.appendBezierPathWithArcWithCenter({platform::minX(c), platform::minY(c)}, rx, 180, 270);
    path.appendBezierPathWithArcWithCenter({platform::maxX(c), platform::minY(c)}, rx, 270, 360);
  }
  path.closePath();
  if (isDrawFill() && !backgroundColor().isNull()) {
    context->setFillColor(backgroundColor().toQColor());
    path.fill();
  }
  if (isDrawStroke() && !rect_stroke_.isNull()) {
    context->setStrokeColor(rect_stroke_.toQColor());
    path.stroke();
  }
}
