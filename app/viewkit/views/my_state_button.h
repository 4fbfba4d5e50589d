// MyStateButton: the owner-drawn button with the step-space look: a border ring, a near-white
// gap ring one stroke width inside it and the filled body half a width further in, each a
// rounded outline of its own (bezierPathArcWithRect). With isDrawStepSpace off it paints exactly
// as QVBaseButton. The control factories build the dialogs' push buttons from it. Main thread.
#pragma once

#include "app/viewkit/views/base_button.h"

class MyStateButton : public QVBaseButton {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;

  bool isDrawStepSpace() const { return is_draw_step_space_; }
  void setIsDrawStepSpace(bool on) { is_draw_step_space_ = on; }
  bool isDrawDefualtStyle() const { return is_draw_defualt_style_; }
  void setIsDrawDefualtStyle(bool on) { is_draw_defualt_style_ = on; }

  // The near-white of the gap ring and of the body when fill is off.
  static platform::Color stepSpaceColor();
  // The rounded outline of `rect` with the current stroke width and the button's radii.
  virtual platform::BezierPath bezierPathArcWithRect(const platform::Rect& rect) const;
  void drawRectStyle(const platform::Rect& dirty) override;

 private:
  bool is_draw_step_space_ = true;
  bool is_draw_defualt_style_ = false;
};
