// HoverButton: a plain platform button that shows its alternate image while the pointer is over
// it and the image it had at entry once the pointer leaves. BTSButton: recolours the whole title
// of any platform button, keeping its font and other attributes. Main thread.
#pragma once

#include <memory>

#include "app/platform/appkit/button.h"

namespace platform {
class TrackingArea;
}

class HoverButton : public platform::Button {
  Q_OBJECT
 public:
  void updateTrackingAreas() override;
  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;
  void setButtonTitleColor(const platform::Color& color);
  platform::ImageRef imageTmp() const { return image_tmp_; }
  void setImageTmp(const platform::ImageRef& image) { image_tmp_ = image; }
  std::shared_ptr<platform::TrackingArea> area() const { return area_; }

 private:
  std::shared_ptr<platform::TrackingArea> area_;
  platform::ImageRef image_tmp_;
};

struct BTSButton {
  // The colour must not be nil; a nil one leaves the title as it is.
  static void setTitleColor(platform::Button* button, const platform::Color& color);
};
