#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <memory>

#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/views/view.h"
#include "tests/support/qt/event_helpers.h"

namespace {

using platform::Rect;

// Runs xdotool with the arguments (a real pointer action through XTest), then lets Qt see it.
bool xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return false;
  peltrix_test::spinUntil([] { return false; }, 150);
  return true;
}


TEST(QVImageViewXvfb, APressOnThePictureMovesTheWindowThroughTheWindowManager) {
  // A window mapped while openbox is still taking over the screen can stay unmapped, and the
  // root window names openbox's check window before that take-over ends: openbox runs its
  // start-up command only once it manages the screen, so the test waits for that command.
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString ready = scratch.filePath(QStringLiteral("ready"));
  QProcess wm;
  wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                       QStringLiteral("touch ") + ready});
  ASSERT_TRUE(wm.waitForStarted(10000)) << "openbox is needed (scripts/packages.txt)";
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return QFileInfo::exists(ready); }, 30000))
      << "openbox did not take the screen";

  auto window = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(200, 200, 300, 200)));
  auto* view = platform::make<QVImageView>(Rect(0, 0, 300, 200), window->contentView());
  QImage pixels(30, 20, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::darkCyan);
  view->setImage(platform::Image::imageWithCGImage(pixels, QSizeF(30, 20)));
  window->makeKeyAndOrderFront();
  // Managed: the window manager has framed it.
  ASSERT_TRUE(peltrix_test::spinUntil(
      [&] { return window->isVisible() && window->frameGeometry() != window->geometry(); }, 20000));
  peltrix_test::spinUntil([] { return false; }, 300);
  const QPoint before = window->geometry().topLeft();
  const QPoint press = view->mapToGlobal(QPoint(150, 100));

  ASSERT_TRUE(xdotool({"mousemove", QString::number(press.x()), QString::number(press.y())}));
  ASSERT_TRUE(xdotool({"mousedown", "1"}));
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return view->systemMovesStarted() == 1; }, 5000));
  for (int step = 1; step <= 4; ++step) {
    ASSERT_TRUE(xdotool({"mousemove", QString::number(press.x() + 20 * step), QString::number(press.y() + 10 * step)}));
  }
  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return window->geometry().topLeft() != before; }, 5000));
  const QPoint moved = window->geometry().topLeft() - before;
  EXPECT_NEAR(moved.x(), 80, 12);
  EXPECT_NEAR(moved.y(), 40, 12);

  window.reset();
  wm.terminate();
  wm.waitForFinished(5000);
}

}  // namespace
