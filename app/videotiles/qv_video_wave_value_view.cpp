/*
 * Maps a stored level to a count of lit steps and paints them in a centred row. drawRect first
 * offers the work to the kept drawing, with drawnNow as the key and drawMeter as the painter, and
 * paints directly when there is no context or the offer is declined. Key and painter read the same
 * fields, so a field that newly affects the painting must join drawnNow too, or a stale drawing
 * could be shown.
 */
#include "app/videotiles/qv_video_wave_value_view.h"

#include "app/platform/drawing/bezier_path.h"

using platform::Rect;

void QVVideoWaveValueView::initWithFrame(const Rect& frame) {
  platform::View::initWithFrame(frame);
  initVariable();
  setBounds(Rect(0, 0, frame.size.width, frame.size.height));
}

// Also clears the level, and asks for no redraw. initWithFrame runs it, so a look set before that
// call is lost.
void QVVideoWaveValueView::initVariable() {
  xRadius = 4.0;
  yRadius = 4.0;
  isDrawFill = false;
  isDrawStroke = false;
  rectFill = Color();
  rectAlpha = 1.0;
  rectStroke = Color();
  rectStrokeWidth = 1.0;
  stepSpace = 4.0;
  stepWidth = 4.0;
  stepHeight = 10.0;
  stepRectFill = Color::colorWithDeviceRed(157 / 255.0, 157 / 255.0, 157 / 255.0, 1.0);
  stepRectAlpha = 1.0;
  stepRectStroke = Color();
  stepRectStrokeWidth = 1.0;
  stepCheckFill = Color::colorWithDeviceRed(92 / 255.0, 196 / 255.0, 0, 1.0);
  stepCheckAlpha = 1.0;
  stepCheckStroke = Color();
  stepCheckStrokeWidth = 1.0;
  userID = 0;
  wave_value_ = 0;
}

void QVVideoWaveValueView::resetUserWaveValue(qint64 value) {
  wave_value_ = value;
  setNeedsDisplay(true);
}

qint64 QVVideoWaveValueView::currentStepOffsetValue() const {
  if (wave_value_ <= 0) return 0;
  // Caps the count for large levels and keeps the addition below from overflowing.
  if (wave_value_ > 80) return kStepCount;
  // Rounds up: 1 and 20 give 1, 21 gives 2, 80 gives 4.
  return (wave_value_ + 19) / 20;
}

// With the default look the row is 5 * 4 + 4 * 4 = 36 wide, so in bounds 100 wide step 0 starts at
// 32 and step 4 at 64. Bounds narrower than the row make x0 negative, and the row spills over
// equally on both sides.
Rect QVVideoWaveValueView::stepRectAtIndex(int i) const {
  const Rect b = bounds();
  const double total = kStepCount * stepWidth + (kStepCount - 1) * stepSpace;
  const double x0 = (b.size.width - total) / 2;
  const double y0 = (b.size.height - stepHeight) / 2;
  return Rect(x0 + (stepWidth + stepSpace) * i, y0, stepWidth, stepHeight);
}

QVVideoWaveValueView::Drawn QVVideoWaveValueView::drawnNow() const {
  const auto rgba = [](const Color& c) { return c.isNull() ? QRgb(0) : c.toQColor().rgba(); };
  return Drawn{currentStepOffsetValue(),
               bounds().size,
               {xRadius, yRadius, rectStrokeWidth, stepSpace, stepWidth, stepHeight},
               {isDrawFill, isDrawStroke},
               {rgba(rectFill), rgba(rectStroke), rgba(stepRectFill), rgba(stepCheckFill)}};
}

void QVVideoWaveValueView::drawRect(const Rect& dirty) {
  platform::View::drawRect(dirty);
  if (platform::isEmptyRect(bounds())) return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  // The painter gets the whole bounds, not the dirty part, because what is kept must serve later
  // redraws of other parts.
  if (context != nullptr &&
      kept_.draw(*context, bounds(), isFlipped(), drawnNow(), [this](platform::GraphicsContext&) { drawMeter(bounds()); }))
    return;
  drawMeter(dirty);
}

void QVVideoWaveValueView::drawMeter(const Rect& dirty) {
  platform::BezierPath shape = platform::BezierPath::bezierPathWithRoundedRect(bounds(), xRadius, yRadius);
  shape.closePath();
  shape.setLineWidth(rectStrokeWidth);
  if (isDrawFill && !rectFill.isNull()) {
    rectFill.set();
    shape.fill();
  }
  if (isDrawStroke && !rectStroke.isNull()) {
    rectStroke.set();
    shape.stroke();
  }
  drawStepItemInRect(dirty);
}

void QVVideoWaveValueView::drawStepItemInRect(const Rect&) {
  const qint64 lit = currentStepOffsetValue();
  for (int i = 0; i < kStepCount; ++i) {
    const Color& colour = i < lit ? stepCheckFill : stepRectFill;
    // A missing colour leaves a gap; the other steps stay put, since their places come from the
    // index.
    if (colour.isNull()) continue;
    colour.set();
    platform::BezierPath::fillRect(stepRectAtIndex(i));
  }
}
