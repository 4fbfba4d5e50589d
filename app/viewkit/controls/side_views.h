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
