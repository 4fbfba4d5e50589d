// The OpenGL page view on a real X screen: the player's raster shown as a texture, a draw
// skipped for the meeting window's forbid flag asking for the next one, the tick timer pairs,
// the set-up made ahead of the first page (also by the document view once a page has come), and
// the driver still loaded once the application has closed its display; where OpenGL is drawn by
// the CPU, the page in the raster backing store instead.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWindow>
#include <QtOpenGLWidgets/QOpenGLWidget>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/documents/my_document_view.h"
#include "app/documents/qv_doc_draw_view.h"
#include "app/documents/swf/tests/swf_scenes.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/window.h"
#include "tests/support/qt/golden.h"
#include "tests/support/spin_until.h"

namespace {

using platform::Rect;

constexpr char kDriverReport[] = "PELTRIX_GL_DRIVER_REPORT";
int driversWhileShown = 0;

// Written at exit, after main has destroyed the application and with it Qt's display: how many
// drivers were loaded while the page showed, and how many still are.
void writeDriverReport() {
  if (FILE* out = std::fopen(qgetenv(kDriverReport).constData(), "w")) {
    std::fprintf(out, "%d %d\n", driversWhileShown, int(platform::OpenGLView::loadedDriverPaths().size()));
    std::fclose(out);
  }
}

YWDocPagePtr leftHalfRedPage() {
  swfscenes::SwfWriter w = swfscenes::writer();
  swfscenes::ShapeBuilder s;
  s.solid(swfscenes::kRed).rect(0, 0, 1000, 1600);  // the left half red
  w.shape(1, s).place2(1, 1).showFrame().end();
  auto page = std::make_shared<YWDocPage>();
  page->pageData = w.fws();
  return page;
}

// A radial gradient under a slanted hairline: pixels that each halving of the raster blends.
YWDocPagePtr gradientPage() {
  swfscenes::SwfWriter w = swfscenes::writer();
  swfscenes::ShapeBuilder s;
  s.gradient(0x12, QTransform(1600 / 32768.0, 0, 0, 1600 / 32768.0, 1000, 800), {{0, swfscenes::kRed}, {255, swfscenes::kBlue}})
      .line(20, swfscenes::kGreen)
      .rect(0, 0, 2000, 1600)
      .move(100, 1500, -1, -1, 1)
      .lineTo(1800, -1333);
  w.shape(1, s).place2(1, 1).showFrame().end();
  auto page = std::make_shared<YWDocPage>();
  page->pageData = w.fws();
  return page;
}

class PageView : public ::testing::Test {
 protected:
  void SetUp() override {
    window.reset(platform::make<platform::Window>(Rect(0, 0, 400, 320)));
    window->orderFront();
    view = platform::make<QVDocDrawView>(Rect(0, 0, 200, 160), window->contentView());
  }
  void TearDown() override {
    YWOpenGLDocView::setForbidRenderHook(nullptr);
    delete view;  // its GL objects go while the window's context lives
    window.reset();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  void drawsUntil(int count) {
    ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return gl()->drawCount() >= count; },
                                        [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  }
  static void preparedUntil(YWOpenGLDocView* view) {
    ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return view->preparedAhead(); },
                                        [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  }
  // The page's picture: its left half red, the rest white.
  static void expectLeftHalfRed(const QImage& shown) {
    ASSERT_EQ(shown.size(), QSize(200, 160));
    EXPECT_EQ(shown.pixelColor(40, 80).red(), 255);
    EXPECT_LT(shown.pixelColor(40, 80).green(), 20);
    EXPECT_EQ(shown.pixelColor(160, 80), QColor(Qt::white));
  }
  YWOpenGLDocView* gl() const { return view->docOpenGLView(); }
  std::unique_ptr<platform::Window> window;
  QVDocDrawView* view = nullptr;
};

// The OpenGL drawing itself, also where the CPU draws it (Xvfb's llvmpipe).
class PageViewGL : public PageView {
 protected:
  void SetUp() override {
    platform::OpenGLView::setSoftwareRendererFallback(false);
    PageView::SetUp();
  }
  void TearDown() override {
    PageView::TearDown();
    platform::OpenGLView::setSoftwareRendererFallback(true);
  }
};

}  // namespace

// Where OpenGL is drawn by the CPU, the page goes into the raster backing store: the window stays
// a raster window, which the CPU would otherwise compose whole at every redisplay of anything in
// it, and nothing is made ahead.
TEST_F(PageView, OnASoftwareDriverThePageDrawsInTheBackingStore) {
  if (!platform::OpenGLView::openGLAvailable() || !platform::OpenGLView::softwareRenderer())
    GTEST_SKIP() << "OpenGL here is drawn by a GPU";
  gl()->prepareAhead();
  ASSERT_TRUE(view->openSwfFile(leftHalfRedPage(), 0));
  gl()->NeedDraw();
  drawsUntil(1);
  EXPECT_FALSE(gl()->usesOpenGL());
  EXPECT_EQ(gl()->contextsMade(), 0);
  QWidget* top = window->contentView()->QWidget::window();
  EXPECT_TRUE(top->findChildren<QOpenGLWidget*>().isEmpty());
  EXPECT_EQ(top->windowHandle()->surfaceType(), QSurface::RasterSurface);
  expectLeftHalfRed(gl()->grabFramebuffer());
}

// The page drawn in software where OpenGL is drawn by the CPU, and by that OpenGL: the same
// pixels.
TEST_F(PageView, TheSoftwarePageHasTheOpenGLPagesPixels) {
  if (!platform::OpenGLView::openGLAvailable() || !platform::OpenGLView::softwareRenderer())
    GTEST_SKIP() << "OpenGL here is drawn by a GPU";
  ASSERT_TRUE(view->openSwfFile(gradientPage(), 0));
  gl()->NeedDraw();
  drawsUntil(1);
  ASSERT_FALSE(gl()->usesOpenGL());
  const QImage software = gl()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);

  platform::OpenGLView::setSoftwareRendererFallback(false);
  std::unique_ptr<platform::Window> other(platform::make<platform::Window>(Rect(0, 0, 400, 320)));
  other->orderFront();
  auto* second = platform::make<QVDocDrawView>(Rect(0, 0, 200, 160), other->contentView());
  ASSERT_TRUE(second->openSwfFile(gradientPage(), 0));
  const int draws = second->docOpenGLView()->drawCount();
  second->docOpenGLView()->NeedDraw();
  const bool drawn = corvane_test::spinUntil(
      corvane_test::kSpinDeadline, [&] { return second->docOpenGLView()->drawCount() > draws; },
      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
  const bool usedOpenGL = second->docOpenGLView()->usesOpenGL();
  const QImage opengl = second->docOpenGLView()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  delete second;
  other.reset();
  platform::OpenGLView::setSoftwareRendererFallback(true);
  ASSERT_TRUE(drawn);
  ASSERT_TRUE(usedOpenGL);
  ASSERT_EQ(software.size(), opengl.size());
  int differing = 0;
  for (int y = 0; y < software.height(); ++y) {
    for (int x = 0; x < software.width(); ++x) differing += software.pixel(x, y) != opengl.pixel(x, y);
  }
  EXPECT_EQ(differing, 0);
  if (qEnvironmentVariableIsSet("PELTRIX_SHOTS_DIR")) {
    software.save(qEnvironmentVariable("PELTRIX_SHOTS_DIR") + QStringLiteral("/page_software.png"));
    opengl.save(qEnvironmentVariable("PELTRIX_SHOTS_DIR") + QStringLiteral("/page_opengl.png"));
  }
}

TEST_F(PageViewGL, ShowsThePageAndSkipsOneDrawForTheForbidFlag) {
  const YWDocPagePtr page = leftHalfRedPage();
  ASSERT_TRUE(view->openSwfFile(page, 0));
  ASSERT_TRUE(gl()->usesOpenGL());
  EXPECT_EQ(view->fFrame().size, platform::Size(200, 160));  // the magnified area, divided back
  EXPECT_EQ(gl()->fFrame.size, platform::Size(400, 320));
  int draws = gl()->drawCount();
  gl()->NeedDraw();
  drawsUntil(draws + 1);
  const QImage shown = gl()->grabFramebuffer();
  ASSERT_EQ(shown.size(), QSize(200, 160));
  EXPECT_EQ(shown.pixelColor(40, 80).red(), 255);
  EXPECT_LT(shown.pixelColor(40, 80).green(), 20);
  EXPECT_EQ(shown.pixelColor(160, 80), QColor(Qt::white));
  if (qEnvironmentVariableIsSet("PELTRIX_SHOTS_DIR"))
    shown.save(qEnvironmentVariable("PELTRIX_SHOTS_DIR") + QStringLiteral("/page_gl.png"));
  bool forbid = true;
  YWOpenGLDocView::setForbidRenderHook([&] { return std::exchange(forbid, false); });
  draws = gl()->drawCount();
  gl()->NeedDraw();
  drawsUntil(draws + 2);  // the skipped draw and the one it asked for
  EXPECT_EQ(gl()->skippedDraws(), 1);
  EXPECT_FALSE(forbid);
}

// A view that goes into another window (as the meeting window's own is made anew when its first
// OpenGL view arrives) draws there in a new context: the page's texture is made again in it.
TEST_F(PageViewGL, AViewMovedIntoAnotherWindowShowsThePageThere) {
  const YWDocPagePtr page = leftHalfRedPage();
  ASSERT_TRUE(view->openSwfFile(page, 0));
  int draws = gl()->drawCount();
  gl()->NeedDraw();
  drawsUntil(draws + 1);
  std::unique_ptr<platform::Window> other(platform::make<platform::Window>(Rect(0, 0, 400, 320)));
  other->orderFront();
  view->removeFromSuperview();
  other->contentView()->addSubview(view);
  draws = gl()->drawCount();
  gl()->NeedDraw();
  drawsUntil(draws + 1);
  const QImage shown = gl()->grabFramebuffer();
  ASSERT_EQ(shown.size(), QSize(200, 160));
  EXPECT_EQ(shown.pixelColor(40, 80).red(), 255);
  EXPECT_LT(shown.pixelColor(40, 80).green(), 20);
  EXPECT_EQ(shown.pixelColor(160, 80), QColor(Qt::white));
  delete view;  // its GL objects go while the other window's context lives
  view = nullptr;
}

// A page turn asks for a draw when the page opens and again for its step; a draw that takes longer
// than a frame (a large page in a software driver) must answer both, not be followed by a second
// draw of the same picture.
TEST_F(PageViewGL, RequestsMadeBeforeADrawAreAnsweredByIt) {
  const YWDocPagePtr page = leftHalfRedPage();
  ASSERT_TRUE(view->openSwfFile(page, 0));
  drawsUntil(1);
  ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return !gl()->displayPending(); },
                                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  const int draws = gl()->drawCount();
  gl()->NeedDraw();
  gl()->NeedDraw();  // within the frame: waits for the throttle
  gl()->NeedDraw();
  EXPECT_TRUE(gl()->displayPending());
  drawsUntil(draws + 1);
  EXPECT_FALSE(gl()->displayPending());
  gl()->NeedDraw();  // a request after the draw draws again
  drawsUntil(draws + 2);
  EXPECT_EQ(gl()->drawCount(), draws + 2);
}

// Made ahead while it waits hidden in a window on screen, the view has its context and a first
// draw before any page; shown with the page, it draws it in that same context, made only once.
TEST_F(PageViewGL, AViewPreparedAheadDrawsItsFirstPageInTheContextMadeThen) {
  ASSERT_FALSE(gl()->isVisible());
  gl()->prepareAhead();
  ASSERT_TRUE(gl()->usesOpenGL());
  preparedUntil(gl());
  EXPECT_EQ(gl()->contextsMade(), 1);
  EXPECT_EQ(gl()->drawCount(), 0);  // the draw ahead is not one of the page's
  gl()->prepareAhead();             // once made, nothing more
  ASSERT_TRUE(view->openSwfFile(leftHalfRedPage(), 0));
  gl()->NeedDraw();
  drawsUntil(1);
  expectLeftHalfRed(gl()->grabFramebuffer());
  EXPECT_EQ(gl()->contextsMade(), 1);
}

// Shown before its draw ahead came, the view draws as it would have; in a window not shown,
// nothing is made ahead (the window's first showing does not wait for it).
TEST_F(PageViewGL, AViewShownBeforeItsDrawAheadOrInAHiddenWindowDrawsAsUsual) {
  gl()->prepareAhead();
  ASSERT_TRUE(view->openSwfFile(leftHalfRedPage(), 0));  // shows it in the same pass
  gl()->NeedDraw();
  drawsUntil(1);
  QCoreApplication::processEvents();  // the pass the draw ahead was left for
  EXPECT_FALSE(gl()->preparedAhead());
  expectLeftHalfRed(gl()->grabFramebuffer());
  EXPECT_EQ(gl()->contextsMade(), 1);

  std::unique_ptr<platform::Window> hidden(platform::make<platform::Window>(Rect(0, 0, 400, 320)));
  QVDocDrawView* other = platform::make<QVDocDrawView>(Rect(0, 0, 200, 160), hidden->contentView());
  other->docOpenGLView()->prepareAhead();
  EXPECT_FALSE(other->docOpenGLView()->usesOpenGL());
}

// The document area's page view, on a page hidden until a document is opened, makes its set-up
// once a page's data has come, in a later pass than the one that brought it, and only once.
TEST_F(PageViewGL, TheDocumentViewPreparesItsPageViewOnceAPageHasCome) {
  qputenv("PELTRIX_RESOURCES", peltrix_test::sourceTreePath(QStringLiteral("app/documents/resources")).toUtf8());
  QVMeetingCenter::sharedInstance()->resetDefaults("save.doc.pageScale.value", "10");
  auto* page = platform::make<platform::View>(Rect(0, 0, 400, 320), window->contentView());
  page->setHidden(true);
  auto* documents = platform::make<MyDocumentView>(Rect(0, 0, 400, 320), page);
  YWOpenGLDocView* pageView = documents->pageDrawingView()->docOpenGLView()->docOpenGLView();
  ASSERT_FALSE(pageView->usesOpenGL());
  documents->pageDataArrived();
  EXPECT_FALSE(pageView->usesOpenGL());  // not in the pass that brought the data
  preparedUntil(pageView);
  documents->pageDataArrived();
  QCoreApplication::processEvents();
  EXPECT_EQ(pageView->contextsMade(), 1);
  page->setHidden(false);
  const int draws = pageView->drawCount();
  pageView->NeedDraw();
  ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return pageView->drawCount() > draws; },
                                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  EXPECT_EQ(pageView->contextsMade(), 1);
  delete page;
  qunsetenv("PELTRIX_RESOURCES");
}

TEST_F(PageViewGL, TimerPairsLeaveAtMostOneTimer) {
  gl()->OnKillTimer();
  EXPECT_FALSE(gl()->timerRunning());
  gl()->OnSetTimer();
  gl()->OnSetTimer();
  EXPECT_TRUE(gl()->timerRunning());
  gl()->OnKillTimer();
  EXPECT_FALSE(gl()->timerRunning());
}

// The driver's own caches stay reachable until the process ends (a leak-checking build would
// otherwise spend minutes on them at exit): a copy of this program shows a page and, at its
// exit, reports the drivers still loaded.
TEST_F(PageViewGL, TheDriverStaysLoadedAfterTheApplicationClosesItsDisplay) {
  ASSERT_TRUE(view->openSwfFile(leftHalfRedPage(), 0));
  drawsUntil(1);
  if (qEnvironmentVariableIsSet(kDriverReport)) {  // the copy
    driversWhileShown = int(platform::OpenGLView::loadedDriverPaths().size());
    std::atexit(writeDriverReport);
    return;
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString report = dir.filePath(QStringLiteral("drivers"));
  QProcess copy;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kDriverReport), report);
  copy.setProcessEnvironment(env);
  copy.setProcessChannelMode(QProcess::ForwardedChannels);
  const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
  copy.start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=%1.%2").arg(self->test_suite_name(), self->name())});
  ASSERT_TRUE(copy.waitForFinished(int(corvane_test::kSpinDeadline.count())));
  EXPECT_EQ(copy.exitCode(), 0);
  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the copy wrote no report";
  const QList<QByteArray> counts = file.readAll().trimmed().split(' ');
  ASSERT_EQ(counts.size(), 2);
  EXPECT_GE(counts[0].toInt(), 1) << "no OpenGL driver found while the page showed";
  EXPECT_EQ(counts[1], counts[0]) << "drivers unloaded with the display";
}
