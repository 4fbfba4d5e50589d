// QVVideoContainerView: a plain layer-backed container for a video region, for an attendee panel
// with a video area of its own. Main thread only.
#pragma once

#include "app/viewkit/views/qv_view.h"

class QVVideoContainerView : public QVView {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override {
    QVView::initWithFrame(frame);
    setWantsLayer(true);
  }
};
