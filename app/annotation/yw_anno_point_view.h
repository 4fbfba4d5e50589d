// YWAnnoPointView: the pointer picture of pointer annotations, centred on its point. One image
// view child always fills it. The layer shows the initial "userCursor" for every pointer; the
// shapes 0 (cross) and 1 (arrow) come from the "CorvaneSDK" resource folder. Main thread.
#pragma once

#include "app/platform/appkit/image_view.h"
#include "app/platform/appkit/view.h"

class YWAnnoPointView final : public platform::View {
  Q_OBJECT
 public:
  static constexpr char kPointerImage[] = "userCursor";

  void initWithFrame(const platform::Rect& frame) override;
  void setFrame(const platform::Rect& frame) override;
  void movePoint(const platform::Point& p);
  // Stores the shape and, for 0 or 1, loads its picture when there is one.
  void setAnnoPointType(uint8_t type);

  uint8_t pointType() const { return point_type_; }
  void setPointType(uint8_t type) { point_type_ = type; }
  platform::ImageView* imageView() const { return image_view_; }

 private:
  uint8_t point_type_ = 255;
  platform::ImageView* image_view_ = nullptr;
};
