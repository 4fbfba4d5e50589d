// VideoViewFixture: a shown window with a video view in it, frames of a given size, and waiting
// for draws. Main thread.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include "app/camera/yw_show_video_view.h"
#include "app/platform/appkit/window.h"
#include "tests/support/spin_until.h"

namespace camera_test {

inline YWVideoFramePtr frameOfSize(int width, int height, QByteArray bytes = {}) {
  auto frame = std::make_shared<YWVideoFrame>();
  frame->width = float(width);
  frame->height = float(height);
  frame->yuvData = bytes.isNull() ? QByteArray(qsizetype(width) * height * 2, char(128)) : bytes;
  return frame;
}

class VideoViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    window.reset(platform::make<platform::Window>(platform::Rect(0, 0, 640, 480)));
    window->orderFront();
  }
  template <class T>
  T* add(const platform::Rect& frame) {
    return platform::make<T>(frame, window->contentView());
  }
  // Runs the main loop until the view has drawn `count` times in all.
  void drawsUntil(platform::OpenGLView* view, int count) {
    ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return view->drawCount() >= count; },
                                        [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  }
  // Lets queued work run without waiting for anything in particular.
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  std::unique_ptr<platform::Window> window;
};

}  // namespace camera_test
