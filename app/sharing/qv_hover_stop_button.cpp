#include "app/sharing/qv_hover_stop_button.h"

#include "app/platform/appkit/window.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/util/screen_additions.h"

using platform::Color;

namespace {

Color rgb(int r, int g, int b, double alpha = 1) { return Color::colorWithDeviceRed(r / 255.0, g / 255.0, b / 255.0, alpha); }

}  // namespace

void QVHoverStopButton::initWithFrame(const platform::Rect& frame) {
  QVBaseButton::initWithFrame(frame);
  setXRadius(4);
  setYRadius(4);
  setWantsLayer(true);
  setFontSize(15);
  setTextFont(platform::Font::systemFontOfSize(15));
  const Color title = rgb(238, 238, 238);
  setFontColor(title);
  setOverColor(title);
  setDownColor(title);
  setCheckColor(title);
  setDisableColor(Color::disabledControlTextColor());
  setImagePosition(platform::kNoImage);
}

std::optional<platform::Screen> QVHoverStopButton::windowScreen() const {
  const platform::Window* w = window();
  if (w == nullptr) return std::nullopt;
  return NSScreenAdditions::screenFromRect(w->frame());
}

void QVHoverStopButton::viewDidMoveToWindow() {
  QVBaseButton::viewDidMoveToWindow();
  if (window() != nullptr) resetStopButtonState(windowScreen());
}

void QVHoverStopButton::setFrame(const platform::Rect& frame) {
  QVBaseButton::setFrame(frame);
  if (window() != nullptr) resetStopButtonState(windowScreen());
}

void QVHoverStopButton::resetStopButtonState(const std::optional<platform::Screen>& given) {
  const std::optional<platform::Screen> screen = given ? given : platform::Screen::mainScreen();
  setRectFill(Color());
  setRectStroke(Color());
  setOverFill(rgb(3, 100, 189, 175 / 255.0));
  setOverStroke(rgb(3, 100, 189));
  setDownFill(rgb(17, 87, 152, 175 / 255.0));
  setDownStroke(rgb(17, 87, 152));
  setDisableFill(rgb(183, 183, 183));
  setDisableStroke(rgb(183, 183, 183));
  // Any answer but 0 counts as high resolution here, an unknown one too.
  flat_ = screen && NSScreenAdditions::isRetinaDisplayOfScreen(&*screen) == 0;
  if (flat_) setWantsLayer(false);
  setIsDrawFill(!flat_);
  setIsDrawStroke(!flat_);
  setNeedsDisplay(true);
}

void QVHoverStopButton::drawRect(const platform::Rect& dirty) {
  if (superview() == nullptr || platform::isEmptyRect(bounds())) return;
  if (flat_) {
    if (platform::GraphicsContext* context = platform::GraphicsContext::current())
      context->fillRect(bounds(), QColor(0, 0, 0, 150));
  }
  QVBaseButton::drawRect(dirty);
}
