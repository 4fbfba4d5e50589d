// QVHoverStopButton: the preview's "停止共享" button. On a high-resolution screen (or one that
// reports no resolution) it draws no fill until hovered, then blue with a border; elsewhere it
// is a flat black rectangle at alpha 150/255 with its title and no hover colour. The look is
// chosen again from the window's screen whenever it joins a window or its frame changes.
// Main thread.
#pragma once

#include "app/platform/appkit/screen.h"
#include "app/viewkit/views/base_button.h"

class QVHoverStopButton : public QVBaseButton {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  void viewDidMoveToWindow() override;
  void setFrame(const platform::Rect& frame) override;
  // nullopt: the main screen.
  void resetStopButtonState(const std::optional<platform::Screen>& screen);
  void drawRect(const platform::Rect& dirty) override;
  // Whether the last look chosen is the flat one of a low-resolution screen.
  bool isFlat() const { return flat_; }

 private:
  std::optional<platform::Screen> windowScreen() const;
  bool flat_ = false;
};
