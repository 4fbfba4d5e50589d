// QVShareBaseButton: a tile of the share chooser: rounded 16, image above the title, title in
// the system font of 19 in dark grey (light on hover, press and check), no fill until hovered
// (blue), pressed (darker blue) or checked. It does not re-check the pointer when shown.
// Main thread.
#pragma once

#include "app/viewkit/views/state_button.h"

class QVShareBaseButton : public QVStateButton {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
};
