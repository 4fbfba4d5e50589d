// platform::Shadow: NSShadow. `set` makes it the current graphics context's shadow (part of the
// saved graphics state), cast by the paths, gradients and transparency layers drawn after it.
// The offset is in base space: a positive height lies upward on screen, flipped view or not.
// Blur 0 casts a sharp offset copy; a blur above 0 a Gaussian blur of standard deviation half
// the radius. Value type; the drawing thread.
#pragma once

#include "app/platform/drawing/color.h"
#include "app/platform/foundation/geometry.h"

namespace platform {

class Shadow {
 public:
  Shadow() = default;
  Size shadowOffset() const { return offset_; }
  void setShadowOffset(const Size& offset) { offset_ = offset; }
  double shadowBlurRadius() const { return blur_; }
  void setShadowBlurRadius(double blur) { blur_ = blur < 0 ? 0 : blur; }
  // Black at a third opacity unless set; nil casts no shadow.
  Color shadowColor() const { return color_; }
  void setShadowColor(const Color& color) { color_ = color; }

  void set() const;
  // Takes the shadow off the current context.
  static void clear();

 private:
  Size offset_{0, 0};
  double blur_ = 0;
  Color color_ = Color::colorWithDeviceWhite(0, 1.0 / 3.0);
};

}  // namespace platform
