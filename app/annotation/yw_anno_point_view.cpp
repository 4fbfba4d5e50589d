/*
 * Keeps a pointer picture centred on a point and swaps the picture by shape number. The image
 * child is made once in initWithFrame and then follows the view's bounds on each setFrame.
 */
#include "app/annotation/yw_anno_point_view.h"

#include "app/platform/drawing/image.h"
#include "app/platform/drawing/resource_bundle.h"

using platform::Rect;

void YWAnnoPointView::initWithFrame(const Rect& frame) {
  platform::View::initWithFrame(frame);
  point_type_ = 255;
  image_view_ = platform::make<platform::ImageView>(Rect(0, 0, frame.size.width, frame.size.height), this);
  image_view_->setImageScaling(platform::kImageScaleProportionallyUpOrDown);
  image_view_->setImage(platform::Image::imageNamed(QString::fromLatin1(kPointerImage)));
}

void YWAnnoPointView::setFrame(const Rect& frame) {
  platform::View::setFrame(frame);
  if (image_view_ != nullptr) image_view_->setFrame(bounds());
}

// The origin is half the size away from the point: a 20 x 20 view moved to (100, 100) gets origin
// (90, 90).
void YWAnnoPointView::movePoint(const platform::Point& p) {
  const platform::Size size = frame().size;
  setFrameOrigin(platform::Point(p.x - size.width / 2, p.y - size.height / 2));
}

void YWAnnoPointView::setAnnoPointType(uint8_t type) {
  if (type == point_type_) return;
  point_type_ = type;
  // Higher values are stored but leave the present picture up, as does a file that cannot be
  // loaded.
  if (type > 1) return;
  const QString folder = platform::ResourceBundle::mainBundle().resourcePath() + QStringLiteral("/CorvaneSDK.bundle/");
  const QString file = folder + (type == 0 ? QStringLiteral("cross.png") : QStringLiteral("arrow.png"));
  if (platform::ImageRef image = platform::Image::imageWithContentsOfFile(file)) image_view_->setImage(image);
}
