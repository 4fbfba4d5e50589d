// The composite buttons of the earlier meeting window: their view trees, enabled state over the
// parts, presses reaching the delegate, and the container staying where the first layout put it.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <optional>

#include "app/util/qv_core_event_monitor.h"
#include "app/viewkit/views/meeting_mutable_button.h"
#include "app/viewkit/views/tests/view_fixtures.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using platform::Event;
using platform::Point;
using platform::Rect;
using platform::Size;

struct Press {
  QVMeetingMutableButton* from;
  QVBaseButton* pressed;
};

class AnsweringDelegate : public QVMeetingMutableButtonDelegate {
 public:
  std::vector<Press> presses;
  bool homeMutableButton(QVMeetingMutableButton* button, QVBaseButton* pressed) override {
    presses.push_back({button, pressed});
    return true;
  }
};

class SilentDelegate : public QVMeetingMutableButtonDelegate {};

// A real press and release in the middle of `b`, through the window's event path.
void click(QVBaseButton* b) {
  QVCoreEventMonitor::sharedInstance();
  const QPoint at(b->width() / 2, b->height() / 2);
  Event::setMouseLocationOverride(b->convertPointToScreen(Point{double(at.x()), b->bounds().size.height - at.y()}));
  QTest::mousePress(b, Qt::LeftButton, {}, at);
  QTest::mouseRelease(b, Qt::LeftButton, {}, at);
  Event::setMouseLocationOverride(std::nullopt);
}

TEST(QVMeetingMutableButton, ViewTreeCentredInTheBoundsWithItsWiring) {
  std::unique_ptr<QVMeetingMutableButton> home(platform::make<QVMeetingMutableButton>(Rect(5, 5, 300, 300)));
  ASSERT_NE(home->baseContainer(), nullptr);
  EXPECT_EQ(home->baseContainer()->superview(), home.get());
  EXPECT_EQ(home->baseContainer()->frame(), Rect(60, 43.5, 180, 213));
  struct Row {
    platform::View* view;
    platform::View* parent;
    Rect frame;
  };
  const Row rows[] = {
      {home->topBackground(), home->baseContainer(), Rect(0, 33, 180, 180)},
      {home->topButton(), home->topBackground(), Rect(0, 0, 180, 180)},
      {home->bottomBackground(), home->baseContainer(), Rect(0, 0, 180, 33)},
      {home->bottomButton(), home->bottomBackground(), Rect(0, 0, 180, 33)},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.view->superview(), r.parent);
    EXPECT_EQ(r.view->frame(), r.frame);
  }
  for (auto [button, background] : {std::pair{home->topButton(), home->topBackground()},
                                    std::pair{home->bottomButton(), home->bottomBackground()}}) {
    EXPECT_EQ(button->target(), home.get());
    EXPECT_EQ(button->action(), QByteArray("stateButtonDidPress"));
    EXPECT_TRUE(button->isCallNextResponder());
    EXPECT_EQ(button->callNextResponder(), background);
    EXPECT_EQ(background->callNextResponder(), nullptr);
  }
  // Built once: a second install adds nothing.
  const auto before = home->subviews().size();
  home->installAllSubviews();
  EXPECT_EQ(home->subviews().size(), before);
}

TEST(QVMeetingMutableButton, EnabledWhileEitherPartIsAndSettingReachesAllFour) {
  std::unique_ptr<QVMeetingMutableButton> home(platform::make<QVMeetingMutableButton>(Rect(0, 0, 180, 213)));
  EXPECT_TRUE(home->isEnabled());
  home->topButton()->setEnabled(false);
  EXPECT_TRUE(home->isEnabled());
  home->bottomButton()->setEnabled(false);
  EXPECT_FALSE(home->isEnabled());
  home->setEnabled(true);
  home->bottomBackground()->setEnabled(false);  // a background alone does not count
  home->topBackground()->setEnabled(false);
  EXPECT_TRUE(home->isEnabled());
  home->setEnabled(false);
  for (QVBaseButton* b : {home->topButton(), home->topBackground(), home->bottomButton(), home->bottomBackground()}) {
    EXPECT_FALSE(b->isEnabled());
  }
  EXPECT_FALSE(home->isEnabled());
}

TEST(QVMeetingMutableButton, PressesReachTheDelegateWithThePressedHalf) {
  auto window = view_test::keyWindow(Rect(0, 0, 300, 300));
  auto* home = platform::make<QVMeetingMutableButton>(Rect(0, 0, 180, 213), window->contentView());
  home->topButton()->setTag(16);
  home->bottomButton()->setTag(17);

  click(home->topButton());  // no delegate: nothing happens
  SilentDelegate silent;
  home->setDelegate(&silent);
  click(home->topButton());  // a delegate without the operation: nothing either

  AnsweringDelegate delegate;
  home->setDelegate(&delegate);
  QVCoreEventMonitor::sharedInstance();
  const QPoint at(90, 90);
  QVBaseButton* top = home->topButton();
  Event::setMouseLocationOverride(top->convertPointToScreen(Point{90, 90}));
  QTest::mousePress(top, Qt::LeftButton, {}, at);
  // The background under the button takes the same press.
  EXPECT_TRUE(top->isMouseDown());
  EXPECT_TRUE(home->topBackground()->isMouseDown());
  QTest::mouseRelease(top, Qt::LeftButton, {}, at);
  Event::setMouseLocationOverride(std::nullopt);
  click(home->bottomButton());

  ASSERT_EQ(delegate.presses.size(), 2u);
  EXPECT_EQ(delegate.presses[0].from, home);
  EXPECT_EQ(delegate.presses[0].pressed, home->topButton());
  EXPECT_EQ(delegate.presses[0].pressed->tag(), 16);
  EXPECT_EQ(delegate.presses[1].pressed, home->bottomButton());
  EXPECT_EQ(delegate.presses[1].pressed->tag(), 17);
}

TEST(QVMeetingMutableButton, AGrownFrameKeepsTheContainerWhereTheFirstLayoutPutIt) {
  std::unique_ptr<QVMeetingMutableButton> home(platform::make<QVMeetingMutableButton>(Rect(0, 0, 200, 233)));
  EXPECT_EQ(home->baseContainer()->frame(), Rect(10, 10, 180, 213));
  home->setFrameSize(Size{400, 433});
  EXPECT_EQ(home->baseContainer()->frame(), Rect(10, 10, 180, 213));
  // An empty first layout leaves the container at the origin.
  std::unique_ptr<QVMeetingMutableButton> empty(platform::make<QVMeetingMutableButton>(Rect(0, 0, 0, 0)));
  EXPECT_EQ(empty->baseContainer()->frame(), Rect(0, 0, 180, 213));
}

}  // namespace
