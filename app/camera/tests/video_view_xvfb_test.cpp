// The remote video view on a real X screen with OpenGL: the shader's picture of an ffmpeg frame
// against ffmpeg's own conversion and against the software path, the texture resets and
// uploads, and the window's batch that redisplays its views together. Then the same views where
// OpenGL is drawn by the CPU, as here and in CI: tiles in the raster backing store, with no
// OpenGL widget to turn the window to whole-window composition.
#include <gtest/gtest.h>

#include <QtGui/QWindow>
#include <QtOpenGLWidgets/QOpenGLWidget>

#include "app/camera/tests/ffmpeg_pipe.h"
#include "app/camera/tests/video_view_fixture.h"
#include "app/camera/video_display_batch.h"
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
