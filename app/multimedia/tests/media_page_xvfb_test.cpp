// The media page on a real X screen: a marked 720p frame, drawn by the video view's shader at its
// own size and scaled by the layer, or in the raster backing store where OpenGL runs on the CPU,
// fitted and centred in the page as the offscreen tier's software path draws it.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/multimedia/qv_multimedia_lod_share.h"
#include "app/multimedia/qv_show_lod_view.h"
#include "app/multimedia/tests/marked_frame.h"
#include "app/platform/appkit/opengl_view.h"
#include "app/platform/appkit/window.h"
#include "tests/support/qt/golden.h"
#include "tests/support/spin_until.h"

namespace {

using platform::Rect;

class MediaPageGL : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    joinAs(1);
    window.reset(platform::make<platform::Window>(Rect(0, 0, 640, 480)));
    window->orderFront();
    page = platform::make<QVMultimediaLodShare>(Rect(0, 0, 640, 480), window->contentView());
  }
  void TearDown() override {
    window.reset();
    MeetingTest::TearDown();
  }
  std::unique_ptr<platform::Window> window;
  QVMultimediaLodShare* page = nullptr;
};

// Both ways the page can draw on a screen: with the OpenGL view's shader, and in the raster
// backing store as it draws where OpenGL runs on the CPU.
class MediaPageOnScreen : public MediaPageGL, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    platform::OpenGLView::setSoftwareRendererFallback(!GetParam());
    MediaPageGL::SetUp();
  }
  void TearDown() override {
    MediaPageGL::TearDown();
    platform::OpenGLView::setSoftwareRendererFallback(true);
  }
};

TEST_P(MediaPageOnScreen, AMarkedFrameIsDrawnFittedAndCentred) {
  const bool openGL = GetParam();
  if (!openGL && !platform::OpenGLView::softwareRenderer()) GTEST_SKIP() << "OpenGL here is drawn by a GPU";
  page->resetUserID(31);
  page->renderVideoFrame(media_test::marked(1280, 720, 700123));
  ASSERT_NE(page->lodOpenGLView(), nullptr);
  platform::OpenGLView* gl = page->lodOpenGLView()->openGLView();
  ASSERT_NE(gl, nullptr);
  ASSERT_EQ(gl->usesOpenGL(), openGL);
  ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return gl->drawCount() >= 1; },
                                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  const QImage shot = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (qEnvironmentVariableIsSet("PELTRIX_SHOTS_DIR"))
    shot.save(qEnvironmentVariable("PELTRIX_SHOTS_DIR") +
              (openGL ? QStringLiteral("/media_page_gl.png") : QStringLiteral("/media_page_raster.png")));
  EXPECT_TRUE(media_test::barsAreBlack(shot)) << "the bars beside the picture are not black";
  // The offscreen tier's reference: the shader and the software path draw the same page.
  expectMatchesGolden(shot, QStringLiteral("media_page_marked_frame"));
}

INSTANTIATE_TEST_SUITE_P(Drawn, MediaPageOnScreen, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("OpenGL") : std::string("Raster");
                         });

}  // namespace
