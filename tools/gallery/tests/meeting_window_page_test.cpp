// The Meeting window page's buttons put their banners on the page's stand-in container, and leave
// the banners pointed at the meeting window afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "app/meeting/coordinator/meeting_banners.h"
#include "app/viewkit/views/my_state_button.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tools/gallery/meeting_window_page.h"

namespace {

TEST(MeetingWindowPage, EachButtonPutsItsBannerOnTheStage) {
  peltrix_test::FakePlatformClock clock;
  std::unique_ptr<QWidget> page(gallery::makeMeetingWindowPage());
  const QList<MyStateButton*> buttons = page->findChildren<MyStateButton*>();
  ASSERT_EQ(buttons.size(), 5);
  QList<QVDismissAlertView*> shown;
  for (MyStateButton* button : buttons) {
    button->performClick();
    const QList<QVDismissAlertView*> now = page->findChildren<QVDismissAlertView*>();
    ASSERT_EQ(now.size(), shown.size() + 1) << button->title().toStdString();
    shown = now;
  }
  QVMeetingBanners& banners = QVMeetingBanners::shared();
  for (QVDismissAlertView* slot : {banners.normalAlert(), banners.warningAlert(), banners.normalAlertNew(),
                                   banners.warningAlertNew()}) {
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(shown.contains(slot));
  }
  EXPECT_EQ(banners.controlView(), nullptr);  // no meeting window here
  for (int turn = 0; turn < 1000; ++turn) {  // the longest, 5 s up, is gone by 8.3 s
    clock.advanceMs(10);
    peltrix_test::drainEvents();
  }
  EXPECT_TRUE(page->findChildren<QVDismissAlertView*>().isEmpty());
}

}  // namespace
