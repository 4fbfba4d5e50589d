// The remote video view and its container without OpenGL: frames held, texture resets counted
// per size, the software picture, redisplay rules and the container's doubled layout.
#include <gtest/gtest.h>

#include "app/camera/tests/ffmpeg_pipe.h"
#include "app/camera/tests/video_view_fixture.h"

namespace {

using camera_test::frameOfSize;
using platform::Rect;

class VideoView : public camera_test::VideoViewFixture {};

// A reset is counted in the draw that follows a frame, not in setPixelBuffer, so each step that
// expects a draw waits for one before it reads the counter.
TEST_F(VideoView, OneTextureResetPerSizeChange) {
  YWShowVideoView* view = add<YWShowVideoView>(Rect(0, 0, 320, 180));
  ASSERT_FALSE(view->usesOpenGL());  // the offscreen platform has no OpenGL
  struct Step {
    YWVideoFramePtr frame;
    bool drawn;
    int resets;  // after the next draw
  };
  // The last step repeats 320 x 240, the size of the third, yet counts a reset: emptying the view
  // in between makes it forget the size it had.
  const Step steps[] = {
      {frameOfSize(640, 360), true, 1}, {frameOfSize(640, 360), true, 1}, {frameOfSize(320, 240), true, 2},
      {frameOfSize(0, 240), false, 2},  // ignored
      {nullptr, false, 2},              // empties the view
      {frameOfSize(320, 240), true, 3},  // starts over
  };
  for (const Step& s : steps) {
    // Read before the frame is handed over, so that a draw from an earlier step can't satisfy the
    // wait.
    const int draws = view->drawCount();
    view->setPixelBuffer(s.frame);
    if (s.drawn) drawsUntil(view, draws + 1);
    EXPECT_EQ(view->textureResets, s.resets);
  }
  EXPECT_EQ(view->videoRect.size, platform::Size(320, 240));
}

TEST_F(VideoView, BadFramesLeaveTheHeldPicture) {
  YWShowVideoView* view = add<YWShowVideoView>(Rect(0, 0, 320, 180));
  view->setPixelBuffer(frameOfSize(4, 2));
  const QByteArray held = view->videoData;
  // A 4 x 2 frame takes 4 * 2 * 2 = 16 bytes; this one is a byte short.
  auto shortFrame = frameOfSize(4, 2, QByteArray(15, 'x'));
  // All 3 * 2 * 2 = 12 bytes are here, so only the odd width can get it refused: in packed 4:2:2
  // two neighbouring pixels share their chroma.
  auto oddFrame = frameOfSize(3, 2, QByteArray(12, 'x'));
  for (const YWVideoFramePtr& bad : {frameOfSize(0, 2), frameOfSize(4, -1), shortFrame, oddFrame}) view->setPixelBuffer(bad);
  view->setEmptyImage(nullptr);
  view->setFrameBuffer(std::make_shared<YWVideoFrameRGB>());
  EXPECT_EQ(view->videoData, held);
  EXPECT_EQ(view->videoRect.size, platform::Size(4, 2));
  // The frame's bytes are shared, not copied again.
  auto frame = frameOfSize(4, 2);
  view->setPixelBuffer(frame);
  // Addresses, not contents: a deep copy would hold equal bytes and pass a plain comparison.
  EXPECT_EQ(view->videoData.constData(), frame->yuvData.constData());
}

TEST_F(VideoView, WhileTheVideoLeftFramesAreKeptButNotShown) {
  YWShowVideoView* view = add<YWShowVideoView>(Rect(0, 0, 320, 180));
  view->videoLeave = true;
  view->setHidden(true);
  view->setPixelBuffer(frameOfSize(4, 2));
  // Showing the view may be queued work; without this the check below could pass too early.
  settle();
  EXPECT_FALSE(view->videoData.isNull());
  EXPECT_TRUE(view->isHidden());
  view->videoLeave = false;
  view->setPixelBuffer(frameOfSize(4, 2));
  settle();
  EXPECT_FALSE(view->isHidden());  // a frame shows the view again
}

TEST_F(VideoView, TheContainerLaysItsViewOutAtTwiceItsSize) {
  QVShowVideoView* container = add<QVShowVideoView>(Rect(10, 10, 320, 180));
  YWShowVideoView* view = container->openGLView();
  // The frame is in the view's own doubled units, 2 * 320 by 2 * 180; the widget geometry below
  // stays at the container's size.
  EXPECT_EQ(view->frame(), Rect(0, 0, 640, 360));
  EXPECT_EQ(view->geometry(), QRect(0, 0, 320, 180));  // drawn scaled back
  container->setFrame(Rect(0, 0, 160, 90));
  EXPECT_EQ(view->frame(), Rect(0, 0, 320, 180));
  EXPECT_EQ(view->geometry(), QRect(0, 0, 160, 90));
  container->setHidden(true);
  EXPECT_TRUE(view->isHidden());
  // A frame shows a hidden view again when it is handed to the view directly; through the
  // container it must not.
  container->setPixelBuffer(frameOfSize(4, 2));
  settle();
  EXPECT_TRUE(container->isHidden());  // a hidden container stays hidden
  container->cleanPixelBuffer();
  EXPECT_TRUE(view->videoData.isNull());
}

TEST_F(VideoView, TheSoftwarePictureIsFfmpegsConversion) {
  const int w = 320, h = 240;
  const QByteArray yuyv = camera_test::testFrameYUYV(w, h);
  const QByteArray rgb = camera_test::rgb24Of(yuyv, w, h);
  // Three bytes a pixel; a short or empty ffmpeg output stops the test here, before the pictures
  // are compared.
  ASSERT_EQ(rgb.size(), w * h * 3);
  // As large as the frame, so no scaling adds to the difference measured.
  YWShowVideoView* view = add<YWShowVideoView>(Rect(0, 0, w, h));
  view->setPixelBuffer(frameOfSize(w, h, yuyv));
  const QImage picture = view->grabFramebuffer();
  ASSERT_EQ(picture.size(), QSize(w, h));
  EXPECT_LE(camera_test::worstDifference(picture, rgb), camera_test::kSoftwareVideoLevels);
}

}  // namespace
