// The remote video view on a real X screen with OpenGL: the shader's picture of an ffmpeg frame
// against ffmpeg's own conversion and against the software path, the texture resets and
// uploads, and the window's batch that redisplays its views together. Then the same views where
// OpenGL is drawn by the CPU, as here and in CI: tiles in the raster backing store, with no
// OpenGL widget to turn the window to whole-window composition.
#include <gtest/gtest.h>

#include <QtGui/QWindow>
#include <QtOpenGLWidgets/QOpenGLWidget>

#include <map>
#include <thread>

#include "app/camera/tests/ffmpeg_pipe.h"
#include "app/camera/tests/video_view_fixture.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/camera/video_display_batch.h"
#include "app/camera/yw_video_render.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

using camera_test::frameOfSize;
using platform::Rect;

// The OpenGL drawing itself, even where the driver is a software one.
class VideoViewGL : public camera_test::VideoViewFixture {
 protected:
  void SetUp() override {
    platform::OpenGLView::setSoftwareRendererFallback(false);
    VideoViewFixture::SetUp();
  }
  void TearDown() override {
    window.reset();
    platform::OpenGLView::setSoftwareRendererFallback(true);
  }
};

TEST_F(VideoViewGL, TheShaderDrawsWhatFfmpegConverts) {
  const int w = 320, h = 240;
  const QByteArray yuyv = camera_test::testFrameYUYV(w, h);
  const QByteArray rgb = camera_test::rgb24Of(yuyv, w, h);
  ASSERT_EQ(rgb.size(), w * h * 3);
  YWShowVideoView* view = add<YWShowVideoView>(Rect(0, 0, w, h));
  ASSERT_TRUE(view->usesOpenGL());
  const int before = view->drawCount();
  view->setPixelBuffer(frameOfSize(w, h, yuyv));
  drawsUntil(view, before + 1);
  const QImage picture = view->grabFramebuffer();
  ASSERT_EQ(picture.size(), QSize(w, h));
  EXPECT_LE(camera_test::worstDifference(picture, rgb), 3);
  // Kept for a person to look at when asked.
  if (qEnvironmentVariableIsSet("PELTRIX_SHOTS_DIR"))
    picture.save(qEnvironmentVariable("PELTRIX_SHOTS_DIR") + QStringLiteral("/remote_frame_gl.png"));
  EXPECT_EQ(view->textureResets, 1);
  int draws = view->drawCount();
  view->setPixelBuffer(frameOfSize(w, h, yuyv));
  drawsUntil(view, draws + 1);
  EXPECT_EQ(view->textureResets, 1);
  EXPECT_EQ(view->uploads, 1);  // the second frame, into the texture of the first
  draws = view->drawCount();
  view->displayNow();  // a draw without a new frame uploads nothing
  drawsUntil(view, draws + 1);
  EXPECT_EQ(view->uploads, 1);
  EXPECT_LE(camera_test::worstDifference(view->grabFramebuffer(), rgb), 3);
  draws = view->drawCount();
  view->setPixelBuffer(frameOfSize(160, 120));
  drawsUntil(view, draws + 1);
  EXPECT_EQ(view->textureResets, 2);
  EXPECT_EQ(view->uploads, 1);
}

// With the clock stopped after one redisplay, the views asking next are all redisplayed by one
// more turn of the window's batch; once 1/60 s has passed, a request is redisplayed at once.
TEST_F(VideoViewGL, TheViewsOfAWindowAskingInOneIntervalAreRedisplayedTogether) {
  peltrix_test::FakePlatformClock clock;
  std::vector<YWShowVideoView*> views;
  for (int i = 0; i < 4; ++i) views.push_back(add<YWShowVideoView>(Rect(i * 160, 0, 160, 120)));
  QVVideoDisplayBatch* batch = QVVideoDisplayBatch::of(window->contentView()->QWidget::window());
  views[0]->setPixelBuffer(frameOfSize(160, 120));
  ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return batch->flushes() == 1; },
                                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  settle();
  std::vector<int> draws;
  for (YWShowVideoView* view : views) draws.push_back(view->drawCount());
  for (int i = 1; i < 4; ++i) views[size_t(i)]->setPixelBuffer(frameOfSize(160, 120));
  ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return batch->flushes() >= 2; },
                                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  for (int i = 1; i < 4; ++i) drawsUntil(views[size_t(i)], draws[size_t(i)] + 1);
  EXPECT_EQ(batch->flushes(), 2);
  clock.advanceMs(17);
  views[0]->setPixelBuffer(frameOfSize(160, 120));
  settle();
  EXPECT_EQ(batch->flushes(), 3);
}

// Hands the bridge's frames to views by user, as the tiles do, noting for each whether the
// window's batch had a turn due when the frame reached the main thread.
class FramesToViews final : public VideoDelegate {
 public:
  QVVideoDisplayBatch* batch = nullptr;
  std::map<int64_t, YWShowVideoView*> views;
  int delivered = 0;
  int deliveredWithATurnDue = 0;
  void OnUserIDRenderVideoFrame(QVMeetingManager*, int64_t userID, const YWVideoFramePtr& frame) override {
    ++delivered;
    deliveredWithATurnDue += batch->turnDue();
    if (auto it = views.find(userID); it != views.end()) it->second->setPixelBuffer(frame);
  }
  void OnUserIDRenderVideoFrameRGB(QVMeetingManager*, int64_t, const YWVideoFrameRGBPtr&) override {}
};

// Decoded frames of four tiles through the renderer: the first is drawn at once; the three
// decoded while the batch waits for its next turn reach the main thread only with a turn, which
// draws them together (a frame delivered while a turn is due would have woken the main thread
// for nothing).
class VideoViewBatch : public camera_test::VideoViewFixture {
 protected:
  void TearDown() override { QVMeetingManager::sharedInstance()->videoController = nullptr; }
};

TEST_F(VideoViewBatch, FramesDecodedWhileATurnIsDueAreDeliveredByThatTurn) {
  peltrix_test::FakePlatformClock clock;
  auto to_views = std::make_shared<FramesToViews>();
  QVMeetingManager::sharedInstance()->videoController = to_views;
  std::vector<YWShowVideoView*> views;
  for (int i = 0; i < 4; ++i) {
    views.push_back(add<YWShowVideoView>(Rect(i * 160, 0, 160, 120)));
    to_views->views[i + 1] = views.back();
  }
  to_views->batch = QVVideoDisplayBatch::of(window->contentView()->QWidget::window());
  const int before = to_views->batch->flushes();
  const QByteArray grey(160 * 120 * 2, char(128));
  const auto decode = [&](int64_t user) {
    std::thread([&] { YWVideoRender::sharedInstance()->OnVideoData4Render(user, 160, 120, 6, 1.0f, grey.constData(),
                                                                          int(grey.size())); })
        .join();
  };
  // Each view draws after its frame has come.
  const auto drawnAfterItsFrame = [&](size_t i, int draws) { drawsUntil(views[i], draws + 1); };
  int draws = views[0]->drawCount();
  decode(1);
  ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return to_views->delivered == 1; },
                                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  drawnAfterItsFrame(0, draws);
  EXPECT_EQ(to_views->batch->flushes(), before + 1);
  std::vector<int> drawn;
  for (size_t i = 1; i < 4; ++i) drawn.push_back(views[i]->drawCount());
  for (int64_t user = 2; user <= 4; ++user) decode(user);
  ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return to_views->delivered == 4; },
                                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  for (size_t i = 1; i < 4; ++i) drawnAfterItsFrame(i, drawn[i - 1]);
  EXPECT_EQ(to_views->deliveredWithATurnDue, 0);
  // Each a turn of its own only if the machine held this thread back for a whole 1/60 s.
  EXPECT_LE(to_views->batch->flushes(), before + 4);
  ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return !to_views->batch->waiting(); },
                                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
}

// A view moved into another window (a tile going full screen) draws in that window's new
// context: its texture and program are made again there, and the picture is still the frame.
TEST_F(VideoViewGL, AViewMovedIntoAnotherWindowDrawsTheFrameThere) {
  const int w = 320, h = 240;
  const QByteArray yuyv = camera_test::testFrameYUYV(w, h);
  const QByteArray rgb = camera_test::rgb24Of(yuyv, w, h);
  YWShowVideoView* view = add<YWShowVideoView>(Rect(0, 0, w, h));
  int draws = view->drawCount();
  view->setPixelBuffer(frameOfSize(w, h, yuyv));
  drawsUntil(view, draws + 1);
  std::unique_ptr<platform::Window> other(platform::make<platform::Window>(Rect(0, 0, 640, 480)));
  other->orderFront();
  view->removeFromSuperview();
  other->contentView()->addSubview(view);
  draws = view->drawCount();
  view->setPixelBuffer(frameOfSize(w, h, yuyv));
  drawsUntil(view, draws + 1);
  const QImage picture = view->grabFramebuffer();
  ASSERT_EQ(picture.size(), QSize(w, h));
  EXPECT_LE(camera_test::worstDifference(picture, rgb), 3);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class VideoViewRaster : public camera_test::VideoViewFixture {};

// Four tiles as the video panel holds them (drawn at twice their size, scaled back). Each shows
// ffmpeg's conversion of its frame from the raster backing store; the window stays a raster
// window; a new frame of one tile paints that tile alone, not the views beneath or beside it.
TEST_F(VideoViewRaster, TilesDrawInTheBackingStoreAndANewFramePaintsItsTileAlone) {
  if (!platform::OpenGLView::openGLAvailable() || !platform::OpenGLView::softwareRenderer())
    GTEST_SKIP() << "OpenGL here is drawn by a GPU";
  const int w = 160, h = 120;
  const QByteArray yuyv = camera_test::testFrameYUYV(w, h);
  const QByteArray rgb = camera_test::rgb24Of(yuyv, w, h);
  QWidget* top = window->contentView()->QWidget::window();
  // The window's first expose repaints it whole: over before anything is drawn.
  ASSERT_TRUE(corvane_test::spinUntil(
      corvane_test::kSpinDeadline, [&] { return top->windowHandle() != nullptr && top->windowHandle()->isExposed(); },
      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  std::vector<QVShowVideoView*> tiles;
  for (int i = 0; i < 4; ++i) tiles.push_back(add<QVShowVideoView>(Rect((i % 2) * w, (i / 2) * h, w, h)));
  std::vector<int> draws;
  for (QVShowVideoView* tile : tiles) {
    draws.push_back(tile->openGLView()->drawCount());
    tile->setPixelBuffer(frameOfSize(w, h, yuyv));
  }
  for (size_t i = 0; i < tiles.size(); ++i) drawsUntil(tiles[i]->openGLView(), draws[i] + 1);
  EXPECT_TRUE(top->findChildren<QOpenGLWidget*>().isEmpty());
  EXPECT_EQ(top->windowHandle()->surfaceType(), QSurface::RasterSurface);
  for (QVShowVideoView* tile : tiles) {
    EXPECT_FALSE(tile->openGLView()->usesOpenGL());
    const QImage picture = tile->grab().toImage();
    ASSERT_EQ(picture.size(), QSize(w, h));
    EXPECT_LE(camera_test::worstDifference(picture, rgb), camera_test::kSoftwareVideoLevels);
  }
  // A first frame shows its view, and the window's batch redraws it once more: once the batch
  // waits for nothing, one whole repaint leaves nothing to paint.
  QVVideoDisplayBatch* batch = QVVideoDisplayBatch::of(top);
  ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return !batch->waiting(); },
                                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  settle();
  top->repaint();
  PaintCounter content(window->contentView());
  PaintCounter holder(tiles[0]);
  PaintCounter beside(tiles[1]->openGLView());
  for (size_t i = 0; i < tiles.size(); ++i) draws[i] = tiles[i]->openGLView()->drawCount();
  tiles[0]->setPixelBuffer(frameOfSize(w, h));
  drawsUntil(tiles[0]->openGLView(), draws[0] + 1);
  settle();
  EXPECT_EQ(content.paints, 0) << "the window beneath the tile was painted again";
  EXPECT_EQ(holder.paints, 0) << "the tile's own view beneath the picture was painted again";
  EXPECT_EQ(beside.paints, 0);
  for (size_t i = 1; i < tiles.size(); ++i) EXPECT_EQ(tiles[i]->openGLView()->drawCount(), draws[i]);
  // The second frame is grey (128, 128, 128 in 4:2:2): its conversion, not the first's.
  const QImage grey = tiles[0]->grab().toImage();
  EXPECT_LE(camera_test::worstDifference(grey, QByteArray(w * h * 3, char(130))), 3);
}

}  // namespace
