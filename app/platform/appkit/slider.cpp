/*
 * Turns a value into a knob position for drawing and a pointer position back into a value for
 * tracking. Both directions use the cell's bar rectangle, so a replacement cell that moves the bar
 * shifts drawing and tracking together. A press or drag stores the value first and then sends the
 * action.
 */
#include "app/platform/appkit/slider.h"

#include <algorithm>

#include "app/platform/appkit/event.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/selector.h"

namespace platform {

namespace {
constexpr double kKnob = 16;
}

Rect SliderCell::barRectFlipped(bool) const {
  const Rect b = control_ != nullptr ? control_->bounds() : Rect();
  // Half a knob is left free at each end so the knob stays inside the bounds. A control 100 wide
  // has a bar from 8 to 92. Centred vertically, it is the same flipped or not.
  return Rect(b.origin.x + kKnob / 2, b.origin.y + (b.size.height - 4) / 2, std::max(0.0, b.size.width - kKnob), 4);
}

Rect SliderCell::knobRectFlipped(bool flipped) const {
  if (control_ == nullptr) return {};
  const Rect bar = barRectFlipped(flipped);
  const double span = control_->maxValue() - control_->minValue();
  // The value is limited again here because changing the minimum or maximum leaves the stored
  // value alone. An empty or reversed range puts the knob at the left end.
  const double f = span > 0 ? (std::clamp(control_->doubleValue(), control_->minValue(), control_->maxValue()) -
                               control_->minValue()) / span
                            : 0;
  const Rect b = control_->bounds();
  return Rect(bar.origin.x + f * bar.size.width - kKnob / 2, b.origin.y + (b.size.height - kKnob) / 2, kKnob, kKnob);
}

void SliderCell::drawBarInside(const Rect& rect, bool) {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || control_ == nullptr) return;
  context->fillRect(rect, QColor(0xC9, 0xD0, 0xDA));
  const Rect knob = knobRectFlipped(control_->isFlipped());
  // The filled part ends at the knob's centre, so the knob covers its edge.
  context->fillRect(Rect(rect.origin.x, rect.origin.y, std::max(0.0, knob.origin.x + knob.size.width / 2 - rect.origin.x),
                         rect.size.height),
                    QColor(0x1F, 0x6F, 0xEB));
}

void SliderCell::drawKnob(const Rect& knob_rect) {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr) return;
  QPainter& p = context->painter();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x8A, 0x94, 0xA3));
  p.setBrush(Qt::white);
  // The half-unit inset keeps the one-wide outline within the knob's rectangle.
  p.drawEllipse(QRectF(knob_rect.origin.x + 0.5, knob_rect.origin.y + 0.5, knob_rect.size.width - 1,
                       knob_rect.size.height - 1));
  p.restore();
}

Slider::Slider() : cell_(std::make_unique<SliderCell>()) { cell_->setControlView(this); }

Slider::~Slider() = default;

void Slider::setCell(std::unique_ptr<SliderCell> cell) {
  // A null cell brings back the default one, so drawing and tracking can use cell_ unchecked.
  cell_ = cell ? std::move(cell) : std::make_unique<SliderCell>();
  cell_->setControlView(this);
  update();
}

void Slider::setDoubleValue(double v) {
  // std::clamp needs ordered limits, and nothing stops the minimum from being set above the
  // maximum.
  value_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  update();
}

void Slider::drawRect(const Rect&) {
  cell_->drawBarInside(cell_->barRectFlipped(isFlipped()), isFlipped());
  cell_->drawKnob(cell_->knobRectFlipped(isFlipped()));
}

void Slider::track(const Event* e) {
  const Point p = convertPointFromView(e->locationInWindow, nullptr);
  const Rect bar = cell_->barRectFlipped(isFlipped());
  const double f = bar.size.width > 0 ? (p.x - bar.origin.x) / bar.size.width : 0;
  // On a bar from 8 to 92 a pointer at 29 gives 21 / 84 = 0.25, which is 2.5 in a range of 0 to
  // 10. Past either end the value stops at the limit.
  setDoubleValue(min_ + std::clamp(f, 0.0, 1.0) * (max_ - min_));
  // Sent for each press and drag event, even when the value stayed the same.
  if (!action_.isEmpty() && target_ != nullptr && respondsToSelector(target_.data(), action_.constData()))
    performSelector(target_.data(), action_.constData(), QVariant::fromValue<QObject*>(this));
}

void Slider::mouseDown(const Event* e) { track(e); }
void Slider::mouseDragged(const Event* e) { track(e); }

}  // namespace platform
