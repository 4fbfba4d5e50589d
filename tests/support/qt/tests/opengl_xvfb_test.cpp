// The Xvfb tier: an OpenGL view has a context under Xvfb with software rendering and reads its
// frame buffer back.
#include <gtest/gtest.h>

#include <QtGui/QOpenGLFunctions>
#include <QtOpenGLWidgets/QOpenGLWidget>

#include "app/platform/appkit/opengl_view.h"
#include "tests/support/qt/event_helpers.h"

namespace {

class ClearingView : public QOpenGLWidget, protected QOpenGLFunctions {
 protected:
  void initializeGL() override { initializeOpenGLFunctions(); }
  void paintGL() override {
    glClearColor(0.2f, 0.4f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

TEST(XvfbTier, AnOpenGLViewClearsToItsColourAndReadsItBack) {
  // As the program does: the driver then stays loaded to the end, where the leak check walks its
  // caches.
  ASSERT_TRUE(platform::OpenGLView::openGLAvailable());
  ClearingView view;
  view.resize(64, 48);
  view.show();
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return view.isValid(); }));
  const QImage image = view.grabFramebuffer();
  ASSERT_EQ(image.size(), QSize(64, 48) * view.devicePixelRatio());
  const QColor centre = image.pixelColor(32, 24);
  EXPECT_NEAR(centre.red(), 51, 1);
  EXPECT_NEAR(centre.green(), 102, 1);
  EXPECT_NEAR(centre.blue(), 204, 1);
}

}  // namespace
