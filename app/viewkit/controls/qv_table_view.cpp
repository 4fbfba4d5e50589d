/*
 * Lets two optional delegates take part in a platform table without replacing it. Row heights are
 * asked of the view delegate first and of the base when it has no answer. Setters and clicks go to
 * the base first, then to the delegate.
 */
#include "app/viewkit/controls/qv_table_view.h"

#include <cmath>

void QVTableView::initWithFrame(const platform::Rect& frame) {
  platform::TableView::initWithFrame(frame);
  setRowSizeStyle(platform::kTableViewRowSizeStyleCustom);
}

double QVTableView::rowHeight() const {
  if (view_delegate_ != nullptr) {
    // For example, an answer of 0.5 gives 1.0 and 24 gives 24; nullopt falls through to the base's
    // height.
    if (std::optional<double> h = view_delegate_->rowHeightForTableView(const_cast<QVTableView*>(this))) {
      // 1.0 or less, and NaN, give 1.0.
      return *h > 1.0 ? *h : 1.0;
    }
  }
  return platform::TableView::rowHeight();
}

void QVTableView::setRowHeight(double height) {
  // The base gets the height unclamped, and the delegate's bool answer is ignored.
  platform::TableView::setRowHeight(height);
  if (view_delegate_ != nullptr) view_delegate_->tableViewSetRowHeight(this, height);
}

void QVTableView::mouseDown(const platform::Event* e) {
  platform::TableView::mouseDown(e);
  if (event_delegate_ != nullptr) event_delegate_->tableViewMouseDown(this, e);
}

void QVTableView::mouseUp(const platform::Event* e) {
  platform::TableView::mouseUp(e);
  if (event_delegate_ != nullptr) event_delegate_->tableViewMouseUp(this, e);
}

void QVTableView::rightMouseDown(const platform::Event* e) {
  platform::TableView::rightMouseDown(e);
  if (event_delegate_ != nullptr) event_delegate_->tableViewRightMouseDown(this, e);
}

void QVTableView::rightMouseUp(const platform::Event* e) {
  platform::TableView::rightMouseUp(e);
  if (event_delegate_ != nullptr) event_delegate_->tableViewRightMouseUp(this, e);
}
