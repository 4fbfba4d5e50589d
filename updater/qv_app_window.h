// QVAppWindow: the updater's window: keeps the content rectangle it was made with, has a shadow,
// moves by its background, can become key and main, and ignores full screen. Main thread only.
#pragma once

#include "app/platform/appkit/window.h"

class QVAppWindow : public platform::Window {
  Q_OBJECT
 public:
  ~QVAppWindow() override;
  void initWithContentRect(const platform::Rect& content, quint64 style_mask) override;
  platform::Rect initialFrame() const { return initial_frame_; }
  bool canBecomeKeyWindow() const override { return true; }
  bool canBecomeMainWindow() const override { return true; }
  bool acceptsFirstResponder() const override { return true; }
  void toggleFullScreen(QObject*) override {}

 private:
  platform::Rect initial_frame_;
};
