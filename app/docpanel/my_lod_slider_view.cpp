#include "app/docpanel/my_lod_slider_view.h"

#include <algorithm>
#include <cmath>

#include "app/platform/appkit/event.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/clock.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Color;
using platform::Rect;

namespace {

const Color kLeft = Color::colorWithDeviceBytes(158, 146, 146, 159);
const Color kRight = Color::colorWithDeviceBytes(200, 200, 200);
const Color kLoaded = Color::colorWithDeviceWhite(0.4, 1.0);

}  // namespace

void MyLodSliderView::initWithFrame(const Rect& frame) {
  platform::ProgressIndicator::initWithFrame(frame);
  setWantsLayer(true);
  setIndeterminate(false);
  setMinValue(0);
  setMaxValue(1);
  setDoubleValue(0);
}

void MyLodSliderView::setLiveodItemTotalTime(uint64_t total_ms, uint64_t current_ms) {
  setMinValue(0);
  setMaxValue(1);
  const double value = total_ms == 0 ? 0.0 : static_cast<double>(current_ms) / static_cast<double>(total_ms);
  setDoubleValue(std::clamp(value, 0.0, 1.0));
}

void MyLodSliderView::setLoadedValue(double value) {
  loaded_value_ = value;
  update();
}

QVImageDataRef MyLodSliderView::theKnobImage() {
  if (knob_ == nullptr || knob_->imageData == nullptr) {
    knob_ = MyCommonView::imageWithName(QStringLiteral("Document-lod-进度滑块@2x"), QStringLiteral("png"));
  }
  return knob_;
}

void MyLodSliderView::setFrame(const Rect& frame) {
  if (!std::isfinite(frame.size.width) || !std::isfinite(frame.size.height)) return;
  platform::ProgressIndicator::setFrame(frame);
}

void MyLodSliderView::mouseDown(const platform::Event* e) {
  if (!mouse_enabled_ || e == nullptr) return;
  const platform::Point p = convertPointFromView(e->locationInWindow, nullptr);
  const Rect b = bounds();
  if (p.x < b.origin.x || p.y < b.origin.y || p.x > b.origin.x + b.size.width || p.y > b.origin.y + b.size.height) return;
  mouse_down_ = true;
  dragTo(p.x);
}

void MyLodSliderView::mouseDragged(const platform::Event* e) {
  if (!mouse_enabled_ || !mouse_down_ || e == nullptr) return;
  dragTo(convertPointFromView(e->locationInWindow, nullptr).x);
}

void MyLodSliderView::mouseUp(const platform::Event*) { mouse_down_ = false; }

void MyLodSliderView::dragTo(double x) {
  const double left = knobLeftFixSpace();
  const double right = bounds().size.width - knobRightFixSpace();
  double value = minValue();
  if (x >= right) {
    value = maxValue();
  } else if (x > left && right > left) {
    value = std::clamp(minValue() + (maxValue() - minValue()) * (x - left) / (right - left), minValue(), maxValue());
  }
  setDoubleValue(value);
  const double now = platform::Clock::steadySeconds();
  if (!last_post_s_ || now - *last_post_s_ > kPostInterval) {
    last_post_s_ = now;
    QPointer<MyLodSliderView> self(this);
    QVDispatchThreadHelp::callInMainThread([self, value] {
      if (!self) return;
      QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
          QString::fromLatin1(kValueChangedNotification),
          QVariantMap{{QStringLiteral("MyLodSliderBar"), QVariant::fromValue<QObject*>(self.data())},
                      {QStringLiteral("MyLodSliderBarValue"), QString::asprintf("%lf", value)}},
          {}, false);
    });
  }
  update();
}

void MyLodSliderView::drawRect(const Rect&) {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  if (context == nullptr || isHidden() || superview() == nullptr || w <= 1 || h <= 1) return;
  const QVImageDataRef knob = theKnobImage();
  const double kw = knob != nullptr ? knob->width : 0;
  const double kh = knob != nullptr ? knob->height : 0;
  const double maximum = maxValue() > 0 ? maxValue() : 1;
  const double track_x = knobLeftFixSpace();
  const double track_w = w - knobLeftFixSpace() - knobRightFixSpace();
  const double track_h = h - knobTopFixSpace() - knobBottomFixSpace();
  const double bar_y = knobBottomFixSpace() + track_h / 2 - line_size_ / 2;
  const double travel = w - kw;
  const double played = travel * std::min(doubleValue(), maximum) / maximum;
  const double loaded = travel * std::min(std::max(doubleValue(), loaded_value_), maximum) / maximum;
  context->fillRect(Rect(track_x, bar_y, track_w, line_size_), kRight.toQColor());
  context->fillRect(Rect(track_x, bar_y, played, line_size_), kLeft.toQColor());
  context->fillRect(Rect(track_x, bar_y, loaded, line_size_), kLoaded.toQColor());
  if (knob != nullptr && knob->imageData != nullptr) {
    knob->imageData->drawInRect(QRectF(played, (h - kh) / 2 - 0.5, kw, kh), QRectF(),
                                platform::CompositingOperation::kSourceOver, 1.0, true);
  }
}
