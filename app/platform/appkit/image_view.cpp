/*
 * Paints an image inside the view's bounds. The setters store a value and ask for a repaint, and
 * drawRect gets the place from imageRect each time, so nothing has to be kept in step when the
 * bounds change.
 */
#include "app/platform/appkit/image_view.h"

#include <QtGui/QWindow>

#include <algorithm>

#include "app/platform/appkit/window.h"

namespace platform {

void ImageView::setImage(const ImageRef& image) {
  image_ = image;
  update();
}

void ImageView::setImageScaling(unsigned scaling) {
  scaling_ = scaling;
  update();
}

Rect ImageView::imageRect() const {
  if (!image_ || image_->size().isEmpty()) return Rect{};
  const Rect b = bounds();
  double w = image_->size().width();
  double h = image_->size().height();
  if (scaling_ == kImageScaleAxesIndependently) return b;
  if (scaling_ != kImageScaleNone) {
    // The smaller ratio keeps the whole image inside: 200x100 in bounds of 100x100 gives s = 0.5,
    // so it is drawn 100x50 with 25 left above and below.
    double s = std::min(b.size.width / w, b.size.height / h);
    if (scaling_ == kImageScaleProportionallyDown) s = std::min(s, 1.0);
    w *= s;
    h *= s;
  }
  return Rect(b.origin.x + (b.size.width - w) / 2, b.origin.y + (b.size.height - h) / 2, w, h);
}

void ImageView::drawRect(const Rect& dirty) {
  View::drawRect(dirty);
  const Rect r = imageRect();
  if (isEmptyRect(r)) return;
  image_->drawInRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), QRectF(),
                     CompositingOperation::kSourceOver, 1.0, true);
}

void ImageView::mouseDown(const Event* e) {
  Window* w = window();
  if (e != nullptr && mouseDownCanMoveWindow() && w != nullptr) {
    // windowHandle() is null until the window has a native one; the press then goes to
    // View::mouseDown.
    if (QWindow* handle = w->windowHandle()) {
      ++moves_started_;
      handle->startSystemMove();
      return;
    }
  }
  View::mouseDown(e);
}

}  // namespace platform
