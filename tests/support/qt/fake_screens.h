// FakeScreens: while alive, platform::Screen answers these screens (Cocoa frames, the first one
// primary) instead of the system's. Main thread.
#pragma once

#include <QtCore/QList>

#include "app/platform/appkit/screen.h"

namespace peltrix_test {

class FakeScreens : public platform::ScreenSource {
 public:
  explicit FakeScreens(QList<platform::ScreenInfo> screens) : screens_(std::move(screens)) {
    platform::Screen::setSource(this);
  }
  ~FakeScreens() override { platform::Screen::setSource(nullptr); }
  FakeScreens(const FakeScreens&) = delete;
  FakeScreens& operator=(const FakeScreens&) = delete;
  QList<platform::ScreenInfo> screens() const override { return screens_; }
  QList<platform::ScreenInfo> screens_;
};

// A screen whose visible frame is the whole frame.
inline platform::ScreenInfo fakeScreen(double x, double y, double w, double h, double ratio = 1) {
  platform::ScreenInfo info;
  info.frame = platform::Rect(x, y, w, h);
  info.visibleFrame = info.frame;
  info.devicePixelRatio = ratio;
  return info;
}

}  // namespace peltrix_test
