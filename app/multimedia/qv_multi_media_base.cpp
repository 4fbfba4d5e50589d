/*
 * Gives a multimedia page one flat, square-cornered background view, built once during
 * initialisation and refitted on layout.
 */
#include "app/multimedia/qv_multi_media_base.h"

void QVMultiMediaBase::initWithFrame(const platform::Rect& frame) {
  QVView::initWithFrame(frame);
  installAllSubviews();
}

void QVMultiMediaBase::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  background_view_ = platform::make<QVBaseView>(bounds(), this);
  background_view_->setIsDrawFill(true);
  background_view_->setXRadius(0);
  background_view_->setYRadius(0);
  background_view_->setRectFill(backgroundFill());
}

void QVMultiMediaBase::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  // Layout can run before the install step has made the background, hence the null test.
  if (background_view_ != nullptr && !platform::isEmptyRect(bounds())) background_view_->setFrame(bounds());
}
