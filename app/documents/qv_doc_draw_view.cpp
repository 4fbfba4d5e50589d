/*
 * Keeps two sizes in step for the OpenGL view: its widget frame at the visible size and its fFrame
 * larger by scale_. A change of frame or magnification goes through changeDocScale, which sets
 * both before telling the OpenGL view.
 */
#include "app/documents/qv_doc_draw_view.h"

void QVDocDrawView::initWithFrame(const platform::Rect& frame) {
  platform::View::initWithFrame(frame);
  installDocumentOpenGLView();
  setScaleSubviews(2.0);
}

void QVDocDrawView::installDocumentOpenGLView() {
  gl_ = platform::make<YWOpenGLDocView>(platform::Rect(0, 0, frame().size.width, frame().size.height), this);
  gl_->setAutoresizingMask(63);
  gl_->setHidden(true);
  gl_->fFrame = bounds();
  gl_->docOpenFinishCallBack = [this](int id) { openCompleteId = id; };
}

void QVDocDrawView::setScaleSubviews(double scale) {
  // A zero or negative scale becomes 1, so the division in fFrame() stays defined.
  scale_ = scale > 0 ? scale : 1.0;
  changeDocScale(bounds());
}

void QVDocDrawView::setFrame(const platform::Rect& frame) {
  platform::View::setFrame(frame);
  changeDocScale(bounds());
}

void QVDocDrawView::changeDocScale(const platform::Rect& r) {
  if (!gl_) return;
  // At a scale_ of 2, a visible 800 by 600 gives a drawing area of 1600 by 1200.
  const platform::Rect scaled(0, 0, r.size.width * scale_, r.size.height * scale_);
  // The widget keeps the visible size; the drawing area is the magnified one.
  gl_->setFrame(platform::Rect(0, 0, r.size.width, r.size.height));
  gl_->fFrame = scaled;
  gl_->changeDocScale(scaled);
}

platform::Rect QVDocDrawView::fFrame() const {
  if (!gl_) return platform::Rect();
  const platform::Rect f = gl_->fFrame;
  return platform::Rect(f.origin.x, f.origin.y, f.size.width / scale_, f.size.height / scale_);
}

void QVDocDrawView::setFFrame(const platform::Rect& r) {
  if (gl_) gl_->fFrame = platform::Rect(0, 0, r.size.width * scale_, r.size.height * scale_);
}

void QVDocDrawView::setHiddenWithPlayer(bool hidden) {
  setHidden(hidden);
  // The OpenGL view is created hidden in its own right, so showing only this view would leave it
  // unseen.
  if (gl_) gl_->setHidden(hidden);
}
