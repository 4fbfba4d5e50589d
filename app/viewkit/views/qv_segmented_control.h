// QVSegmentedControl: an owner-drawn segmented control: equal segments inside one rounded
// outline, each showing its image, with a fill for the segment under the pointer and one for the
// segment pressed. A press on an enabled segment selects it and sends the action at once; the
// press is released by the next left mouse-up anywhere (the mouse-up monitor). The segment under
// the pointer shows its image through three blend passes (hard light, colour dodge, saturation)
// while a press is active. It installs no tracking area: its container feeds it entered, exited
// and moved events. Uses the platform control's segment model, target and action. Main thread.
#pragma once

#include <memory>

#include "app/platform/appkit/segmented_control.h"
#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/bitmap_context.h"
#include "app/platform/drawing/color.h"

// A bitmap context over a pixel buffer that its caller owns (rows of 4-byte RGBA pixels,
// premultiplied, rounded up to 16 bytes).
struct QVSegmentBitmap {
  std::unique_ptr<uchar[]> buffer;
  std::unique_ptr<platform::BitmapContext> context;
};

class QVSegmentedControl : public platform::SegmentedControl {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  ~QVSegmentedControl() override;

  // Null, with its message on standard error, when the buffer or the context cannot be made.
  static std::unique_ptr<QVSegmentBitmap> createBitmapContextWithSize(const platform::Size& size);
  // Frees the buffer: 0, or -1 without a context, -2 when it has no buffer.
  static int releaseBitmapContextData(QVSegmentBitmap* bitmap);
  // An image whose point size is the picture's pixel size; nil for a null picture.
  static platform::ImageRef imageFromCGImageRef(const QImage& image);

  double imageSpace() const { return image_space_; }
  void setImageSpace(double v) { image_space_ = v; }
  double mRoundRadius() const { return round_radius_; }
  void setMRoundRadius(double v) { round_radius_ = v; }
  platform::Color mouseEnterColor() const { return mouse_enter_color_; }
  void setMouseEnterColor(const platform::Color& c) { mouse_enter_color_ = c; }
  platform::Color mouseDownColor() const { return mouse_down_color_; }
  void setMouseDownColor(const platform::Color& c) { mouse_down_color_ = c; }
  qint64 indexOfMouseEnter() const { return index_of_mouse_enter_; }
  qint64 indexOfMouseDown() const { return index_of_mouse_down_; }

  void viewDidHide() override;
  void viewDidUnhide() override;
  void viewDidMoveToWindow() override;
  bool hitMouseInView() const;
  platform::Event testMouseEvent() const;
  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;
  void mouseMoved(const platform::Event* e) override;
  void mouseDown(const platform::Event* e) override;
  void mouseUp(const platform::Event* e) override;

  platform::Rect itemRectAtIndex(qint64 index) const;
  qint64 hitTestMousePosition(const platform::Point& p) const;
  static double radioOfSize(const platform::Size& image, const platform::Size& box);
  platform::ImageRef itemImageAtIndex(qint64 index) const;
  // Nil for no such segment (returned as nullopt).
  std::optional<platform::BezierPath> itemBezierPathAtIndex(qint64 index) const;
  void drawImage(const platform::Rect& ignored);
  void drawRect(const platform::Rect& dirty) override;

 private:
  qint64 hitOf(const platform::Event* e) const;
  // The pointer in the control's space; nullopt without a window.
  std::optional<platform::Point> pointerInControl() const;

  double image_space_ = 4.0;
  double round_radius_ = 5.0;
  platform::Color mouse_enter_color_;
  platform::Color mouse_down_color_;
  qint64 index_of_mouse_enter_ = -1;
  qint64 index_of_mouse_down_ = -1;
};
