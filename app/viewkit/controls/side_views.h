// The side views of the field and pop-up cells: a cell owns its side views until it adds them to
// its control view, which then owns them. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <initializer_list>

#include "app/platform/appkit/view.h"

// Stores `view` in `slot`; a different view held before is taken out of its superview and deleted.
inline void QVReplaceSideView(QPointer<platform::View>& slot, platform::View* view) {
  if (slot.data() == view) return;
  if (platform::View* old = slot.data()) {
    if (old->superview() != nullptr) old->removeFromSuperview();
    old->setParent(nullptr);
    delete old;
  }
  slot = view;
}

// Deletes the side views never added to a control view (the others die with it).
inline void QVDeleteUnplacedSideViews(std::initializer_list<platform::View*> views) {
  for (platform::View* v : views) {
    if (v != nullptr && v->parent() == nullptr) delete v;
  }
}

// What is left of `r` for a cell's content: the four spaces taken off (y grows downwards from the
// bottom space), then the side views' rectangles (empty when hidden or absent) cut off: content
// starts after the left view and stops before the right one.
inline platform::Rect QVInsetBySpacesAndSideViews(platform::Rect r, double top, double left, double right,
                                                  double bottom, const platform::Rect& leftView,
                                                  const platform::Rect& rightView) {
  r.size.height -= top;
  r.origin.x += left;
  r.size.width -= left;
  r.size.width -= right;
  r.origin.y += bottom;
  r.size.height -= bottom;
  if (!platform::isEmptyRect(leftView)) {
    r.origin.x = leftView.origin.x + leftView.size.width;
    r.size.width -= leftView.size.width;
  }
  if (!platform::isEmptyRect(rightView)) r.size.width -= rightView.size.width;
  return r;
}
