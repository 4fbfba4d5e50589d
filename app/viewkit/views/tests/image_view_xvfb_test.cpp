/*
 * Drags a real window by pressing on the picture inside it, with xdotool moving the pointer and a
 * running window manager carrying the window. The steps depend on each other: the window must be
 * framed and active before its position is noted, and the view must have begun a system move
 * before the pointer travels.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/views/qv_view.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/window_manager.h"

namespace {

using platform::Rect;

TEST(QVImageViewXvfb, APressOnThePictureMovesTheWindowThroughTheWindowManager) {
  peltrix_test::WindowManager wm;
  ASSERT_TRUE(wm.isReady()) << "openbox is needed (scripts/packages.txt)";

  auto window = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(200, 200, 300, 200)));
  auto* view = platform::make<QVImageView>(Rect(0, 0, 300, 200), window->contentView());
  QImage pixels(30, 20, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::darkCyan);
  view->setImage(platform::Image::imageWithCGImage(pixels, QSizeF(30, 20)));
  window->makeKeyAndOrderFront();
  // Managed: the window manager has framed it and, done with it, given it the focus.
  ASSERT_TRUE(peltrix_test::spinUntil([&] {
    // frameGeometry includes the window manager's frame and geometry does not, so equal rectangles
    // mean the window is not framed yet.
    if (!window->isVisible() || window->frameGeometry() == window->geometry()) return false;
    if (window->isActiveWindow()) return true;
    // Asks for the focus again on each pass until the window is active.
    window->activateWindow();
    return false;
  }));
  const QPoint before = window->geometry().topLeft();
  const QPoint press = view->mapToGlobal(QPoint(150, 100));

  ASSERT_TRUE(peltrix_test::xdotool({"mousemove", QString::number(press.x()), QString::number(press.y())}));
  ASSERT_TRUE(peltrix_test::xdotool({"mousedown", "1"}));
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return view->systemMovesStarted() == 1; }));
  // Four steps of (20, 10) add up to (80, 40), the shift expected below within 12 pixels.
  for (int step = 1; step <= 4; ++step) {
    ASSERT_TRUE(peltrix_test::xdotool({"mousemove", QString::number(press.x() + 20 * step), QString::number(press.y() + 10 * step)}));
  }
  ASSERT_TRUE(peltrix_test::xdotool({"mouseup", "1"}));
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return window->geometry().topLeft() != before; }));
  const QPoint moved = window->geometry().topLeft() - before;
  EXPECT_NEAR(moved.x(), 80, 12);
  EXPECT_NEAR(moved.y(), 40, 12);

}

}  // namespace
