// platform::Slider: NSSlider's stand-in, horizontal, with a replaceable SliderCell that draws the
// bar and the knob and places the knob. A press or drag moves the value to the pointer along the
// track and sends the action to the target. Main thread.
#pragma once

#include <QtCore/QPointer>

#include <memory>

#include "app/platform/appkit/view.h"

namespace platform {

class Slider;

class SliderCell {
 public:
  virtual ~SliderCell() = default;
  Slider* controlView() const { return control_; }
  void setControlView(Slider* slider) { control_ = slider; }

  // The platform's drawing: a grey bar 4 high across the middle, a filled part to the knob, and
  // a round knob 16 across.
  virtual void drawBarInside(const Rect& rect, bool flipped);
  virtual void drawKnob(const Rect& knob_rect);
  // The knob's rectangle for the current value, in the control's bounds.
  virtual Rect knobRectFlipped(bool flipped) const;
  // The bar's rectangle, in the control's bounds.
  virtual Rect barRectFlipped(bool flipped) const;

 private:
  Slider* control_ = nullptr;
};

class Slider : public View {
  Q_OBJECT
 public:
  Slider();
  ~Slider() override;
  void setCell(std::unique_ptr<SliderCell> cell);
  SliderCell* cell() const { return cell_.get(); }

  double minValue() const { return min_; }
  void setMinValue(double v) { min_ = v; update(); }
  double maxValue() const { return max_; }
  void setMaxValue(double v) { max_ = v; update(); }
  double doubleValue() const { return value_; }
  int intValue() const { return int(value_); }
  // Limited to the range.
  void setDoubleValue(double v);

  QObject* target() const { return target_.data(); }
  void setTarget(QObject* target) { target_ = target; }  // not owned
  QByteArray action() const { return action_; }
  void setAction(const QByteArray& action) { action_ = action; }

  void drawRect(const Rect& dirty) override;
  void mouseDown(const Event* e) override;
  void mouseDragged(const Event* e) override;

 private:
  void track(const Event* e);
  std::unique_ptr<SliderCell> cell_;
  double min_ = 0;
  double max_ = 1;
  double value_ = 0;
  QPointer<QObject> target_;
  QByteArray action_;
};

}  // namespace platform
