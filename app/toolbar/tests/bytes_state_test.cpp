// The send and receive rates: the rate text, the reports while the server can or cannot be
// reached, the fading rate view, the popover at the network-state item opening with the pointer
// over the item or at a click on it, and closing when it leaves or the meeting window moves.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/platform/appkit/window.h"
#include "app/toolbar/qv_left_bytes_state.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/toolbar/toolbar_notifications.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/meeting_window_notifications.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/golden.h"

namespace meeting_test {
namespace {

using platform::Rect;

void post(const char* name, const QVariantMap& object) {
  platform::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name), object);
}

QVariantMap tagged(int tag) { return {{QStringLiteral("itemTag"), QString::number(tag)}}; }

class Rates : public MeetingTest {
 protected:
  void TearDown() override {
    QVNetworkReachability::sharedInstance()->setIsServerReach(false);
    advance(1000, 50);
    MeetingTest::TearDown();
  }
  static QStringList texts(const QVLeftBytesStateView* view) {
    return {view->bytesSendLabel()->text(), view->bytesRecvLabel()->text()};
  }
  static void report(const QVariant& send, const QVariant& recv) {
    post(QVNotif::broadcastManager_bytesSend_bytesRecv_, {{QStringLiteral("bpsSend"), send}, {QStringLiteral("bpsRecv"), recv}});
  }
};

TEST_F(Rates, RateTextInKilobitsWithTwoDecimals) {
  const struct {
    uint32_t bps;
    const char* text;
  } cases[] = {{0, "0.00Kbps"},       {1024, "1.00Kbps"},        {1536, "1.50Kbps"},
               {150000, "146.48Kbps"}, {4294967295u, "4194304.00Kbps"}};
  for (const auto& c : cases) EXPECT_EQ(QVLeftBytesStateView::rateText(c.bps), QString::fromLatin1(c.text));
}

TEST_F(Rates, ReportsShowWhileTheServerCanBeReached) {
  std::unique_ptr<QVLeftBytesStateView> view(platform::make<QVLeftBytesStateView>(Rect(0, 0, 200, 60)));
  EXPECT_EQ(texts(view.get()), QStringList({"0.00Kbps", "0.00Kbps"}));
  advance(700, 50);
  EXPECT_TRUE(view->isHidden());  // the fade-out begun at creation

  QVNetworkReachability::sharedInstance()->setIsServerReach(true);
  report(QStringLiteral("1024"), 2048);
  EXPECT_EQ(texts(view.get()), QStringList({"1.00Kbps", "2.00Kbps"}));
  report(QVariant(static_cast<qlonglong>(0x100000400LL)), QVariantList());  // low 32 bits; not a number
  EXPECT_EQ(texts(view.get()), QStringList({"1.00Kbps", "0.00Kbps"}));
  post(QVNotif::applicationReachabilityDidChanged_, {{QStringLiteral("ReachabilityState"), QStringLiteral("1")}});
  EXPECT_EQ(texts(view.get()), QStringList({"0.00Kbps", "0.00Kbps"}));
  QVNetworkReachability::sharedInstance()->setIsServerReach(false);
  report(150000, 150000);
  EXPECT_EQ(texts(view.get()), QStringList({"0.00Kbps", "0.00Kbps"}));

  // Fading with the pointer over the network-state item only.
  post(QVToolBarNotif::leftToolBarItem_netStateIsMouseEntered_, tagged(6));
  advance(500, 50);
  EXPECT_TRUE(view->isHidden());
  post(QVToolBarNotif::leftToolBarItem_netStateIsMouseEntered_, tagged(9));
  advance(500, 50);
  EXPECT_FALSE(view->isHidden());
  EXPECT_EQ(view->alphaValue(), 1.0);
  post(QVToolBarNotif::leftToolBarItem_netStateIsMouseExited_, tagged(9));
  advance(700, 50);
  EXPECT_TRUE(view->isHidden());
}

TEST_F(Rates, ThePopoversRatesStandOnOneLine) {
  QVLeftBytesStatePopover popover;
  QVLeftBytesStateView* view = popover.leftBytesState();
  EXPECT_EQ(view->bytesSendState()->frame(), Rect(20, 6, 26, 26));
  EXPECT_EQ(view->bytesSendLabel()->frame(), Rect(46, 8, 72, 22));
  EXPECT_EQ(view->bytesRecvState()->frame(), Rect(118, 6, 26, 26));
  EXPECT_EQ(view->bytesRecvLabel()->frame(), Rect(144, 8, 72, 22));
  advance(700, 50);
  post(QVToolBarNotif::leftToolBarItem_netStateIsMouseEntered_, tagged(9));
  EXPECT_FALSE(view->isHidden());  // label hiding is off in the popover
}

// Each rate is marked by its direction, as the popover shows them: an arrow up before the send
// rate, one down before the receive rate.
TEST_F(Rates, EachRateIsMarkedByItsDirection) {
  std::unique_ptr<platform::View> backing(platform::make<platform::View>(Rect(0, 0, 240, 38)));
  backing->setWantsLayer(true);
  backing->layer()->setBackgroundColor(Qt::white);
  auto* view = platform::make<QVLeftBytesStateView>(Rect(0, 0, 240, 38), backing.get());
  view->setLeftSpaceX(20);
  view->setCanHideLabelState(false);
  view->setIsShowLineBytesMode(true);
  view->layoutAllSubviews();
  advance(700, 50);  // the fade-out every new rate view begins with
  view->showBytesStateView();
  view->bytesSend(150000, 1536);
  expectMatchesGolden(views_fixtures::render(backing.get()), QStringLiteral("rates_marked"));
}

// The network-state item in a window of its own, with the rate popover anchored at its main
// button as the meeting window sets them up.
struct NetworkItem {
  NetworkItem() {
    net->setItemTag(9);
    net->setIsTestWindowActive(false);
    net->leftBaseButton()->setIsTestWindowActive(false);
    popover.leftBytesState()->setCanHideLabelState(false);
    popover.resetPositionView(net->leftBaseButton());
    peltrix_test::drainEvents();
  }
  ~NetworkItem() { delete net; }
  views_fixtures::ShownWindow shown{Rect(100, 100, 400, 200)};
  QVLeftToolBarItemView* net = platform::make<QVLeftToolBarItemView>(Rect(0, 0, 112, 84), shown.content());
  QVLeftBytesStatePopover popover;
};

TEST_F(Rates, PopoverOpensWithThePointerOnTheNetworkItemAndClosesWhenItLeaves) {
  NetworkItem item;
  views_fixtures::ShownWindow& shown = item.shown;
  QVLeftToolBarItemView* net = item.net;
  QVLeftBytesStatePopover& popover = item.popover;

  QTest::mouseMove(shown.content(), QPoint(350, 20));
  QTest::mouseMove(shown.content(), QPoint(40, 150));  // onto the item's main button
  drain();
  ASSERT_TRUE(popover.isPopoverVisible());
  platform::PopoverController* first = popover.popoverController();
  EXPECT_EQ(first->positionView(), net->leftBaseButton());
  EXPECT_EQ(first->arrowDirection(), static_cast<quint64>(platform::kPopoverArrowLeft));
  post(QVToolBarNotif::leftToolBarItem_netStateIsMouseEntered_, tagged(9));  // already open
  EXPECT_EQ(popover.popoverController(), first);
  post(QVToolBarNotif::leftToolBarItem_netStateIsMouseExited_, tagged(6));  // another item
  EXPECT_TRUE(popover.isPopoverVisible());

  QTest::mouseMove(shown.content(), QPoint(350, 20));
  drain();
  EXPECT_FALSE(popover.isPopoverVisible());
  EXPECT_EQ(popover.popoverController(), nullptr);

  // Open again: a new controller; the meeting window moving closes it.
  post(QVToolBarNotif::leftToolBarItem_netStateIsMouseEntered_, tagged(9));
  ASSERT_TRUE(popover.isPopoverVisible());
  post(QVMeetingWindowNotif::meetingWindow_windowWillMove_, {});
  EXPECT_FALSE(popover.isPopoverVisible());
  post(QVToolBarNotif::leftToolBarItem_netStateIsMouseEntered_, tagged(9));
  ASSERT_TRUE(popover.isPopoverVisible());
  popover.resetPositionView(shown.content());  // re-anchoring closes it
  drain();
  EXPECT_FALSE(popover.isPopoverVisible());
  advance(1000, 50);
}

// A click on the item shows the rates: the keyboard going back to the meeting window with the
// click leaves them up, Escape closes them, and the next click opens them again.
TEST_F(Rates, AClickOnTheNetworkItemShowsTheRates) {
  NetworkItem item;
  views_fixtures::ShownWindow& shown = item.shown;
  QVLeftToolBarItemView* net = item.net;
  QVLeftBytesStatePopover& popover = item.popover;
  const QPoint onItem(40, 150);
  QTest::mouseMove(shown.content(), QPoint(350, 20));
  QTest::mouseMove(shown.content(), onItem);
  drain();
  ASSERT_TRUE(popover.isPopoverVisible());
  auto click = [&] {
    shown.window->makeKeyAndOrderFront();  // the click gives the meeting window the keyboard
    QTest::mouseClick(net->leftBaseButton(), Qt::LeftButton, {}, net->leftBaseButton()->rect().center());
    drain();
  };
  click();
  EXPECT_TRUE(popover.isPopoverVisible());
  QTest::keyClick(popover.popoverController()->window(), Qt::Key_Escape);
  advance(1000, 50);
  ASSERT_FALSE(popover.isPopoverVisible());
  click();
  EXPECT_TRUE(popover.isPopoverVisible());
  QTest::mouseMove(shown.content(), QPoint(350, 20));
  drain();
  EXPECT_FALSE(popover.isPopoverVisible());
  advance(1000, 50);
}

}  // namespace
}  // namespace meeting_test
