/*
 * Drives a scroll view and two popover classes through real widgets and checks the geometry,
 * pixels, notifications and visibility that result. The clip view's bounds carry both the scroll
 * position and, by their size against the frame's, the scale of the document. The popover tests
 * place an anchor in a shown host window, hand over a view controller, then open the popover. View
 * and screen coordinates grow upwards from the bottom left, while rows of the rendered image count
 * down from its top.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QScrollBar>

#include <memory>

#include "app/platform/appkit/popover.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/notification_center.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_screens.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// A document that paints its bottom-left 100 × 100 red.
class RedCorner : public platform::View {
 public:
  void drawRect(const Rect&) override {
    if (platform::GraphicsContext* c = platform::GraphicsContext::current()) c->fillRect(Rect(0, 0, 100, 100), Qt::red);
  }
};

TEST(ClipView, ABoundsSizeApartFromTheFrameScalesTheDocumentAndStaysAcrossResizes) {
  std::unique_ptr<platform::ScrollView> scroll(platform::make<platform::ScrollView>(Rect(0, 0, 400, 300)));
  auto* doc = platform::make<RedCorner>(Rect(0, 0, 800, 600));
  scroll->setDocumentView(doc);
  platform::ClipView* clip = scroll->contentView();
  EXPECT_EQ(clip->frame().size, (Size{400, 300}));
  // Bounds of half the frame's size show each document point as 2 pixels: 400 / 200 across and 300
  // / 150 up.
  clip->setBounds(Rect(clip->bounds().origin, Size{200, 150}));  // a factor of 2
  EXPECT_EQ(clip->bounds().size, (Size{200, 150}));
  EXPECT_EQ(clip->frame().size, (Size{400, 300}));
  EXPECT_TRUE(clip->isScaled());
  EXPECT_FALSE(doc->isVisible());  // drawn through the clip view's transform instead
  // The frame follows the scroll view but the bounds size stays, so at this width the factor
  // across is 500 / 200 = 2.5.
  scroll->setFrameSize(Size{500, 300});
  EXPECT_EQ(clip->frame().size, (Size{500, 300}));
  EXPECT_EQ(clip->bounds().size, (Size{200, 150}));

  // Back to the first size, so that both factors are 2 again and the view matches the image below.
  scroll->setFrameSize(Size{400, 300});
  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  scroll->render(&image);
  // The red 100 × 100 corner shows twice as large at the bottom left.
  EXPECT_EQ(image.pixelColor(10, 295), QColor(Qt::red));
  // Pixel (190, 110) is document point (95, 95), from 190 / 2 and (300 - 110) / 2, just inside the
  // corner; (210, 90) is (105, 105), just outside it.
  EXPECT_EQ(image.pixelColor(190, 110), QColor(Qt::red));
  EXPECT_NE(image.pixelColor(210, 90), QColor(Qt::red));
}

TEST(ScrollView, WheelScrollsPostTheLiveScrollNotificationAndStayInTheDocument) {
  std::unique_ptr<platform::ScrollView> scroll(platform::make<platform::ScrollView>(Rect(0, 0, 200, 100)));
  scroll->setHasVerticalScroller(true);
  scroll->setDocumentView(platform::make<platform::View>(Rect(0, 0, 200, 1000)));
  int live = 0;
  QObject observer;
  platform::NotificationCenter::defaultCenter().addObserver(
      &observer, QString::fromLatin1(platform::kScrollViewDidLiveScrollNotification), {},
      [&](const platform::Notification&) { ++live; });
  platform::ClipView* clip = scroll->contentView();
  EXPECT_TRUE(scroll->verticalScroller()->isVisibleTo(scroll.get()));
  clip->scrollToPoint(Point{0, 500});  // by program: no live scroll
  EXPECT_EQ(live, 0);
  platform::Event wheel;
  wheel.deltaY = -1;  // one notch down: towards the bottom of an unflipped document
  scroll->scrollWheel(&wheel);
  // One notch is 30 points: 500 - 30 = 470.
  EXPECT_EQ(clip->bounds().origin.y, 470);
  EXPECT_EQ(live, 1);
  // A target past either end is clamped: the highest origin is the document's 1000 less the 100 in
  // view, so 900, and the lowest is 0.
  clip->scrollToPoint(Point{0, 5000});
  EXPECT_EQ(clip->bounds().origin.y, 900);
  clip->scrollToPoint(Point{0, -50});
  EXPECT_EQ(clip->bounds().origin.y, 0);
  scroll->scrollWheel(&wheel);  // already at the end: nothing moves, nothing is posted
  EXPECT_EQ(live, 1);
}

TEST(PopoverController, APreferredSideThatDoesNotFitFlipsAndTheArrowStillPoints) {
  // A screen of known size, so that the room below the anchor does not depend on the machine.
  peltrix_test::FakeScreens screens({peltrix_test::fakeScreen(0, 0, 800, 600)});
  std::unique_ptr<platform::Window> host(platform::make<platform::Window>(Rect(100, 20, 300, 60)));
  host->makeKeyAndOrderFront();
  auto* anchor = platform::make<platform::View>(Rect(100, 10, 80, 20), host->contentView());
  platform::PopoverController popover;
  auto content = std::make_unique<platform::ViewController>();
  content->setView(platform::make<platform::View>(Rect(0, 0, 120, 40)));
  popover.setContentViewController(std::move(content));
  popover.setAnimates(false);
  // The popover needs 52 points of height, but the anchor's lower edge is at 20 + 10 = 30 on the
  // screen. Above the anchor it takes 50 to 102, which fits.
  popover.presentPopoverFromRect(anchor->bounds(), anchor, platform::kPopoverArrowTop, true);
  // Below the anchor there are 30 points of screen: it opens above instead.
  EXPECT_EQ(popover.arrowDirection(), platform::kPopoverArrowBottom);
  const Rect a = host->convertRectToScreen(anchor->convertRectToView(anchor->bounds(), nullptr));
  EXPECT_EQ(popover.arrowTip(), (Point{midX(a), maxY(a)}));
  // Centred on the anchor, whose middle is 100 + 100 + 40 = 240, so the left edge is at 240 - 60 =
  // 180.
  EXPECT_EQ(popover.window()->contentRect(), Rect(midX(a) - 60, maxY(a), 120, 52));
  EXPECT_TRUE(popover.isPopoverVisible());
  popover.closePopover();
  EXPECT_FALSE(popover.isPopoverVisible());
  // Closing hides the window but keeps it, so it can still be asked.
  EXPECT_FALSE(popover.window()->isVisible());
}

TEST(Popover, ATransientPopoverClosesOnAClickOutside) {
  std::unique_ptr<platform::Window> host(platform::make<platform::Window>(Rect(100, 100, 300, 200)));
  host->makeKeyAndOrderFront();
  auto* anchor = platform::make<platform::View>(Rect(100, 100, 80, 20), host->contentView());
  platform::Popover popover;
  popover.setContentSize(Size{100, 50});
  auto content = std::make_unique<platform::ViewController>();
  content->setView(platform::make<platform::View>(Rect(0, 0, 100, 50)));
  popover.setContentViewController(std::move(content));
  popover.setAnimates(false);
  popover.setBehavior(platform::Popover::kTransient);
  popover.showRelativeToRect(anchor->bounds(), anchor, 1);
  EXPECT_TRUE(popover.isShown());
  EXPECT_EQ(popover.controller().arrowDirection(), platform::kPopoverArrowTop);
  // The same event, with the same position, goes to both views, so the receiver alone decides
  // whether the popover closes.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
  // The view is reached through the popover because the controller's ownership moved into it
  // above.
  QCoreApplication::sendEvent(popover.contentViewController()->view(), &press);
  EXPECT_TRUE(popover.isShown());  // inside
  QCoreApplication::sendEvent(host->contentView(), &press);
  EXPECT_FALSE(popover.isShown());
}

}  // namespace
