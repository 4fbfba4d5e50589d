/*
 * Draws a slider's bar and knob from named pictures, looked up again at each draw, so nothing is
 * kept between calls. filledWidth gives the split point that drawBarInside uses for both bar
 * pictures. knobRectFlipped places the knob separately, from the slider's bounds and double value.
 */
#include "app/camera/yw_video_slider_cell.h"

#include <algorithm>
#include <cmath>

#include "app/platform/drawing/graphics_context.h"
#include "app/platform/drawing/image.h"

using platform::Rect;

namespace {

platform::ImageRef picture(const char* name) { return platform::Image::imageNamed(QString::fromLatin1(name)); }

QSizeF sizeOf(const platform::ImageRef& image) { return image ? image->size() : QSizeF(); }

}  // namespace

void YWVideoSliderCell::drawKnob(const Rect& knob_rect) {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  const platform::ImageRef knob = picture("i.process.knob");
  if (context == nullptr || !knob) return;
  const QSizeF size = sizeOf(knob);
  context->drawImage(knob->representation(), Rect(knob_rect.origin.x, knob_rect.origin.y, size.width(), size.height()));
}

double YWVideoSliderCell::filledWidth(double W) const {
  const platform::Slider* s = controlView();
  if (s == nullptr || s->maxValue() == 0) return 0;
  // W comes first, so the division is done in doubles: W 200, value 25 and maximum 100 give 50. W
  // must not be negative, as std::clamp needs ordered bounds.
  return std::clamp(W * s->intValue() / s->maxValue(), 0.0, W);
}

void YWVideoSliderCell::drawBarInside(const Rect& rect, bool) {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  const double W = rect.size.width;
  const double F = filledWidth(W);
  // Always 9 high from the cell's origin, whatever the rectangle's origin and height.
  if (const platform::ImageRef left = picture("i.process.left.bg"); left && F > 0)
    context->drawImage(left->representation(), Rect(0, 0, F, 9));
  if (const platform::ImageRef right = picture("i.process.right"); right && W - F > 0)
    context->drawImage(right->representation(), Rect(F, 0, W - F, 9));
}

Rect YWVideoSliderCell::knobRectFlipped(bool flipped) const {
  Rect knob = platform::SliderCell::knobRectFlipped(flipped);
  const platform::Slider* s = controlView();
  if (s == nullptr) return knob;
  const QSizeF size = sizeOf(picture("i.process.knob"));
  knob.size = platform::Size(size.width(), size.height());
  const Rect b = s->bounds();
  const double inset = std::ceil(knob.size.width / 2);
  const double trackX = b.origin.x + inset, trackW = b.size.width - 2 * inset;
  const double span = s->maxValue() - s->minValue();
  // The bounds are sorted because a range may run backwards: from 100 to 0, value 25 gives span
  // -100 and fraction 0.75.
  const double value = std::clamp(s->doubleValue(), std::min(s->minValue(), s->maxValue()),
                                  std::max(s->minValue(), s->maxValue()));
  const double fraction = span != 0 ? (value - s->minValue()) / span : 0;
  const double x = trackX + fraction * trackW;
  // Bounds 200 wide from 0 and a knob 15 wide give inset 8 and a track of 184; half way is x 100,
  // so the origin becomes 93.5 and the centre 101.
  knob.origin.x += x - (knob.origin.x + knob.size.width / 2) + 1;
  return knob;
}
