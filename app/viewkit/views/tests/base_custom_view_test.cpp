/*
 * Checks the conversion of bezier paths to Quartz paths and their hit testing, the custom view's
 * optional border, and the register of hovered views kept by the mouse manager. The path tests
 * need no view, but hit testing gives answers only while a painter scope is open. The manager and
 * the pointer override are shared by the whole process, so the last test ends with the register
 * empty and the override cleared.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/platform/drawing/cocoa_painter_scope.h"
#include "app/viewkit/views/base_custom_view.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "app/viewkit/views/view_mouse_manager.h"

namespace {

using platform::BezierPath;
using platform::PathDrawingMode;
using platform::Point;
using platform::Rect;
using Quartz = NSBezierPathQuartzUtilities;

int elementCount(const platform::CGPath& path) { return path.elementCount(); }

TEST(QuartzPath, ClosesOnlyALastSubpathLeftOpen) {
  BezierPath triangle;  // move and two lines: closed by the conversion
  triangle.moveToPoint({0, 0});
  triangle.lineToPoint({10, 0});
  triangle.lineToPoint({0, 10});
  const auto closed = Quartz::quartzPath(triangle);
  ASSERT_TRUE(closed.has_value());
  // Three elements become four: the added one is a line back to the start of the subpath, (0, 0).
  ASSERT_EQ(elementCount(*closed), 4);
  EXPECT_EQ(QPointF(closed->elementAt(3)), QPointF(0, 0));

  BezierPath lone_move;  // a close and then a lone move: nothing added
  lone_move.moveToPoint({0, 0});
  lone_move.lineToPoint({10, 0});
  lone_move.lineToPoint({0, 10});
  lone_move.closePath();
  lone_move.moveToPoint({30, 30});
  // Move, two lines, close and move make five. A subpath with nothing but a move has nothing to
  // close.
  EXPECT_EQ(elementCount(*Quartz::quartzPath(lone_move)), 5);

  BezierPath two;  // move, line, close, move, line: one close added, for the second subpath
  two.moveToPoint({0, 0});
  two.lineToPoint({10, 0});
  two.closePath();
  two.moveToPoint({20, 20});
  two.lineToPoint({30, 20});
  const auto converted = Quartz::quartzPath(two);
  // Five elements plus the added close. It must return to (20, 20), where the second subpath
  // began, and not to the start of the whole path.
  ASSERT_EQ(elementCount(*converted), 6);
  EXPECT_EQ(QPointF(converted->elementAt(5)), QPointF(20, 20));

  EXPECT_FALSE(Quartz::quartzPath(BezierPath()).has_value());
}

TEST(QuartzPath, ContainsPointByModeInTheCurrentContextOnly) {
  // Both rectangles run the same way round, so (20, 20) is enclosed twice: inside by the non-zero
  // rule, but outside by even-odd, which treats the inner rectangle as a hole.
  BezierPath ring = BezierPath::bezierPathWithRect({0, 0, 40, 40});
  ring.appendBezierPathWithRect({10, 10, 20, 20});
  EXPECT_FALSE(Quartz::pathContainsPoint(ring, {20, 20}, PathDrawingMode::kFill));  // not drawing
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  // From here on there is a current context; the same question about (20, 20) was answered false
  // just before.
  platform::CocoaPainterScope scope(&painter, 40, false);
  EXPECT_TRUE(Quartz::pathContainsPoint(ring, {20, 20}, PathDrawingMode::kFill));
  EXPECT_FALSE(Quartz::pathContainsPoint(ring, {20, 20}, PathDrawingMode::kEOFill));
  EXPECT_TRUE(Quartz::pathContainsPoint(ring, {5, 20}, PathDrawingMode::kEOFill));
  // The inner rectangle's right edge is at x 30 and the default line is 1 wide, so the stroke
  // covers 29.5 to 30.5. 29.8 lies on it, 25 does not.
  EXPECT_TRUE(Quartz::pathContainsPoint(ring, {29.8, 20}, PathDrawingMode::kStroke));
  EXPECT_FALSE(Quartz::pathContainsPoint(ring, {25, 20}, PathDrawingMode::kStroke));
  EXPECT_FALSE(Quartz::pathContainsPoint(BezierPath(), {0, 0}, PathDrawingMode::kFill));
}

TEST(QVBaseCustomView, DrawsTheGreyBorderOnlyWhenAsked) {
  views_fixtures::ShownWindow shown;
  auto* view = platform::make<QVBaseCustomView>(Rect(0, 0, 30, 20), shown.content());
  EXPECT_EQ(views_fixtures::render(view).pixel(15, 0), qRgba(0, 0, 0, 0));
  view->setIsDrawStroke(true);
  const QImage image = views_fixtures::render(view);
  // Half the line inside the view: grey 0.666 at half coverage.
  EXPECT_NEAR(qAlpha(image.pixel(15, 0)), 128, 2);
  // The colour is premultiplied: 0.666 × 255 is about 170, and half coverage brings it to 85.
  EXPECT_NEAR(qRed(image.pixel(15, 0)), 85, 2);
  EXPECT_EQ(qAlpha(image.pixel(15, 10)), 0);
}

TEST(QVViewMouseManager, RegistersOncePerViewAndDropsViewsTheMouseHasLeft) {
  QVViewMouseManager* manager = QVViewMouseManager::sharedInstance();
  views_fixtures::ShownWindow shown;  // content at (100, 100) on the screen
  auto* a = platform::make<platform::View>(Rect(0, 0, 50, 50), shown.content());
  auto* b = platform::make<platform::View>(Rect(100, 0, 50, 50), shown.content());
  auto* hidden = platform::make<platform::View>(Rect(0, 0, 50, 50), shown.content());
  auto loose = std::unique_ptr<platform::View>(platform::make<platform::View>(Rect(0, 0, 50, 50)));
  manager->mouseEnteredOnView(a);
  manager->mouseEnteredOnView(a);
  EXPECT_EQ(manager->testViewMaps().size(), 1);
  EXPECT_EQ(manager->testViewMaps().value(QVViewMouseManager::pointerKey(a)), a);
  // A single exit undoes both entries: registration is by view and is not counted.
  manager->mouseExitedOnView(a);
  EXPECT_TRUE(manager->testViewMaps().isEmpty());
  manager->mouseEnteredOnView(nullptr);
  manager->mouseExitedOnView(nullptr);
  EXPECT_TRUE(manager->testViewMaps().isEmpty());

  struct Case {
    Point pointer;
    platform::View* keep;
    std::vector<platform::View*> stays;
  } cases[] = {
      {{100 + 10, 100 + 10}, nullptr, {a}},       // the pointer over a: b goes
      {{100 + 110, 100 + 10}, nullptr, {b}},
      {{100 + 250, 100 + 10}, a, {a}},            // kept (and registered) though the mouse is away
      {{100 + 10, 100 + 10}, b, {a, b}},          // a stays, being under the pointer
  };
  // It has the same frame as `a`, so with the pointer over both, being hidden is the reason it is
  // dropped.
  hidden->setHidden(true);
  for (const Case& c : cases) {
    manager->mouseEnteredOnView(a);
    manager->mouseEnteredOnView(b);
    manager->mouseEnteredOnView(hidden);     // hidden: dropped whatever the pointer
    manager->mouseEnteredOnView(loose.get());  // no window: dropped
    platform::Event::setMouseLocationOverride(c.pointer);
    manager->testOtherViewIsMouseExited(nullptr, c.keep);
    EXPECT_EQ(static_cast<size_t>(manager->testViewMaps().size()), c.stays.size()) << c.pointer.x;
    for (platform::View* v : c.stays) EXPECT_TRUE(manager->testViewMaps().contains(QVViewMouseManager::pointerKey(v)));
    // Clears whatever the row kept, so the next one starts from an empty register.
    for (platform::View* v : {a, b}) manager->mouseExitedOnView(v);
  }
  // A view destroyed while registered drops out.
  manager->mouseEnteredOnView(b);
  // Comes after the table, which still uses `b`. The manager must not hand out or touch the dead
  // view when it next goes through its entries.
  delete b;
  manager->testOtherViewIsMouseExited(nullptr);
  EXPECT_TRUE(manager->testViewMaps().isEmpty());
  platform::Event::setMouseLocationOverride(std::nullopt);
}

}  // namespace
