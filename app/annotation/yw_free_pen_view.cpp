/*
 * Shows a pen or highlighter tip and moves it so that the drawn tip, not the view's centre, meets
 * a point. The flag picks the picture and endPoint changes the origin alone.
 */
#include "app/annotation/yw_free_pen_view.h"

#include "app/platform/drawing/image.h"

using platform::Rect;

void YWFreePenView::initWithFrame(const Rect& frame) {
  platform::View::initWithFrame(frame);
  is_highlight_ = false;
  image_view_ = platform::make<platform::ImageView>(Rect(0, 0, frame.size.width, frame.size.height), this);
  image_view_->setImageScaling(platform::kImageScaleProportionallyUpOrDown);
  image_view_->setImage(platform::Image::imageNamed(QString::fromLatin1(kPenImage)));
}

void YWFreePenView::setFrame(const Rect& frame) {
  platform::View::setFrame(frame);
  if (image_view_ != nullptr) image_view_->setFrame(bounds());
}

void YWFreePenView::setAnnoIsHighlight(bool highlight) {
  if (highlight == is_highlight_) return;
  is_highlight_ = highlight;
  // The flag has changed by now even if the image is not found; the former tip then stays visible.
  if (platform::ImageRef image = platform::Image::imageNamed(QString::fromLatin1(highlight ? kHighlightImage : kPenImage))) {
    image_view_->setImage(image);
  }
}

void YWFreePenView::endPoint(const platform::Point& p) {
  const platform::Size size = frame().size;
  // A 64 x 64 view puts its tip 8 in from each edge, so the point (100, 100) gives origin (92,
  // 92).
  setFrameOrigin(platform::Point(p.x - size.width / 32 * 4, p.y - size.height / 32 * 4));
}
