// Messages at a tool-bar item: the three text kinds with their colours, one message at a time
// with the blinking frame taken over, the refusals that leave the current message, the anchor
// while the document area is full screen, and the closing on the meeting window's events.
#include <gtest/gtest.h>

#include <memory>

#include "app/platform/appkit/popover.h"
#include "app/platform/appkit/window.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/viewkit/resources/meeting_window_notifications.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

namespace meeting_test {
namespace {

using platform::Color;
using platform::Rect;

// The divisors are doubles because integer division would turn each channel below 255 into 0; an
// alpha of 239 becomes about 0.937.
Color rgba(int r, int g, int b, int a) { return Color::colorWithDeviceRed(r / 255.0, g / 255.0, b / 255.0, a / 255.0); }

// Each case gets one item with tag 6 inside a shown window, since an item in no window refuses to
// show a message.
class ToolBarItemMessages : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    shown = std::make_unique<views_fixtures::ShownWindow>(Rect(100, 100, 400, 300));
    item = platform::make<QVLeftToolBarItemView>(Rect(0, 100, 112, 84), shown->content());
    item->setItemTag(6);
    drain();
  }
  // The full-screen reader is static, so one left installed would reach the next case's items. The
  // item is deleted while its window still exists, and the 4000 ms then outlast a message's 3.0 s
  // before the window goes.
  void TearDown() override {
    QVLeftToolBarItemView::setFullScreenStateReader(nullptr);
    delete item.data();
    advance(4000, 100);
    shown.reset();
    drain();
    MeetingTest::TearDown();
  }
  // Gives the text only while the message counts as open. A controller that still exists but has
  // been told to close yields a null string, just as no controller does, so comparing with
  // QString() covers both.
  QString text() const {
    QVDismissPopoverController* p = item->popoverController();
    return p != nullptr && p->dismissView() != nullptr && !p->isCallClosed() ? p->dismissView()->text() : QString();
  }
  // The view in the "meetingView" entry tells whose window the event concerns. It is stored as
  // QObject*, and the drain lets work queued by the observers finish before the caller checks.
  void windowEvent(const char* name, platform::View* meeting_view) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(name), QVariantMap{{QStringLiteral("meetingView"), QVariant::fromValue<QObject*>(meeting_view)}});
    drain();
  }

  std::unique_ptr<views_fixtures::ShownWindow> shown;
  QPointer<QVLeftToolBarItemView> item;
};

TEST_F(ToolBarItemMessages, EachKindHasItsColoursAndTheFrameBlinksInThem) {
  // Member pointers let one loop run the same checks on the three show methods.
  const struct {
    void (QVLeftToolBarItemView::*show)(const QString&, quint64);
    Color colour;
  } kinds[] = {{&QVLeftToolBarItemView::showDismissPopoverNormalMessage, rgba(121, 147, 231, 239)},
               {&QVLeftToolBarItemView::showDismissPopoverErrorsMessage, rgba(236, 43, 61, 239)},
               {&QVLeftToolBarItemView::showDismissPopoverForciblyMessage, rgba(0, 0, 0, 166)}};
  // A QPointer, because the replaced controller may be deleted at some point; it then reads as
  // null and the checks on it are skipped, as they are on the first pass.
  QPointer<QVDismissPopoverController> previous;
  for (const auto& kind : kinds) {
    (item->*kind.show)(QStringLiteral("消息"), 1);
    QVDismissPopoverController* current = item->popoverController();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->dismissView()->popoverBackgroundColor(), kind.colour);
    EXPECT_EQ(current->flashlightView(), item->flashlightView());
    EXPECT_EQ(item->flashlightView()->strokeLight(), kind.colour);
    EXPECT_EQ(current->popoverController()->positionView(), item->leftBaseButton());
    // The one before closed at once, without taking the frame along.
    if (previous) {
      EXPECT_TRUE(previous->isCallClosed());
      EXPECT_EQ(previous->flashlightView(), nullptr);
    }
    previous = current;
  }
  // No time is advanced inside the loop, so this step alone carries the last message past its end.
  advance(3100, 100);
  EXPECT_EQ(text(), QString());  // 3.0 s
}

TEST_F(ToolBarItemMessages, RefusedShowsLeaveTheCurrentMessage) {
  item->showDismissPopoverNormalMessage(QStringLiteral("第一"), 1);
  item->showDismissPopoverErrorsMessage(QString(), 1);
  EXPECT_EQ(text(), QStringLiteral("第一"));
  QVLeftToolBarItemView::setFullScreenStateReader([] { return int64_t{2}; });  // the video area full screen
  item->showDismissPopoverErrorsMessage(QStringLiteral("第二"), 1);
  EXPECT_EQ(text(), QStringLiteral("第一"));
  // Back to no reader, so that hiding the item is the only cause left for the next refusal.
  QVLeftToolBarItemView::setFullScreenStateReader(nullptr);
  item->setHidden(true);
  item->showDismissPopoverErrorsMessage(QStringLiteral("第二"), 1);
  EXPECT_EQ(text(), QStringLiteral("第一"));
  item->setHidden(false);
  // It has no parent view to delete it, hence the explicit delete below.
  auto* loose = platform::make<QVLeftToolBarItemView>(Rect(0, 0, 112, 84));  // in no window
  loose->showDismissPopoverNormalMessage(QStringLiteral("x"), 1);
  EXPECT_EQ(loose->popoverController(), nullptr);
  delete loose;
}

TEST_F(ToolBarItemMessages, WithTheDocumentAreaFullScreenTheArrowPointsAtTheWholeItem) {
  // State 1 still lets the message show, unlike state 2, but moves the anchor from the main button
  // to the item itself.
  QVLeftToolBarItemView::setFullScreenStateReader([] { return int64_t{1}; });
  item->showDismissPopoverNormalMessage(QStringLiteral("文档"), 1);
  ASSERT_NE(item->popoverController(), nullptr);
  EXPECT_EQ(item->popoverController()->popoverController()->positionView(), item.data());
}

TEST_F(ToolBarItemMessages, ClosesOnTheMeetingWindowsEventsOnly) {
  views_fixtures::ShownWindow other(Rect(600, 100, 100, 100));
  using namespace QVMeetingWindowNotif;
  for (const char* name : {meetingWindow_windowWillMove_, meetingWindow_windowWillResize_,
                           meetingWindow_windowWillUseStandardFrame_, meetingWindow_windowWillMiniaturize_,
                           meetingWindow_windowDidDeminiaturize_, meetingWindow_viewWillEnterFullScreen_,
                           meetingWindow_viewWillExitFullScreen_, meetingWindow_windowWillEnterFullScreen_,
                           meetingWindow_windowWillExitFullScreen_}) {
    SCOPED_TRACE(name);
    item->showDismissPopoverNormalMessage(QStringLiteral("消息"), 1);
    // The foreign event goes first: after the item's own window had closed the message, its
    // survival could no longer be checked.
    windowEvent(name, other.content());  // another window's event
    EXPECT_EQ(text(), QStringLiteral("消息"));
    windowEvent(name, shown->content());
    EXPECT_EQ(item->popoverController(), nullptr);
  }
  // The last pass of the loop left no message, so a new one is needed to show that this event
  // spares it.
  item->showDismissPopoverNormalMessage(QStringLiteral("消息"), 1);
  windowEvent(meetingWindow_windowDidMove_, shown->content());  // not one of the nine
  EXPECT_EQ(text(), QStringLiteral("消息"));
}

}  // namespace
}  // namespace meeting_test
