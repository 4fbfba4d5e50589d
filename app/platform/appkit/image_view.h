// platform::ImageView: NSImageView. Draws its image in its bounds by `imageScaling` (0
// proportionally down, 1 axes independently, 2 none, 3 proportionally up or down), centred.
// A left press on an image view whose mouseDownCanMoveWindow answers YES starts the window
// manager's move of its window (QWindow::startSystemMove); otherwise the press goes up the
// responder chain. Main thread.
#pragma once

#include "app/platform/appkit/view.h"
#include "app/platform/drawing/image.h"

namespace platform {

enum ImageScaling : unsigned {
  kImageScaleProportionallyDown = 0,
  kImageScaleAxesIndependently = 1,
  kImageScaleNone = 2,
  kImageScaleProportionallyUpOrDown = 3,
};

class ImageView : public View {
  Q_OBJECT
 public:
  ImageRef image() const { return image_; }
  void setImage(const ImageRef& image);
  unsigned imageScaling() const { return scaling_; }
  void setImageScaling(unsigned scaling);
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }

  virtual bool mouseDownCanMoveWindow() const { return false; }
  // The rectangle the image is drawn into for the present bounds; empty without an image.
  Rect imageRect() const;

  void drawRect(const Rect& dirty) override;
  void mouseDown(const Event* e) override;
  // How many window moves a press started (tests).
  int systemMovesStarted() const { return moves_started_; }

 private:
  ImageRef image_;
  unsigned scaling_ = kImageScaleProportionallyDown;
  bool editable_ = false;
  int moves_started_ = 0;
};

}  // namespace platform
