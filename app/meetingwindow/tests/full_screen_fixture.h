// The full-screen tests' start, over the fake engine on the fake clock: the meeting window made
// through the coordinator's registry and shown, the local user joined with the server reachable,
// and stand-in regions: a video panel and a multimedia view that fill themselves with one colour
// each, the panel's tile region noting its play-mode resets in the journal.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "app/meetingwindow/meeting_region_views.h"
#include "app/meetingwindow/qv_meeting_view_controller.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/appkit/animation_context.h"
#include "app/platform/drawing/color.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/viewkit/views/edge_shadow_view.h"

namespace full_screen_test {

// Two clearly different opaque colours, so a pixel tells which region covers it.
inline const platform::Color kVideoPanelColor = platform::Color::colorWithDeviceRed(0.2, 0.6, 0.2, 1);
inline const platform::Color kMultiMediaColor = platform::Color::colorWithDeviceRed(0.2, 0.3, 0.8, 1);

// Video hooks without any items: lookups give nullptr and the count is 0. Only the play-mode reset
// leaves a trace. The journal is borrowed and must outlive the region.
class JournalRegion : public QVVideoRegionHooks {
 public:
  explicit JournalRegion(QStringList* journal) : journal_(journal) {}
  void didUserJoinVideo(int64_t) override {}
  void didUserQuitVideo(int64_t) override {}
  QVVideoItemInfoHooks* getVideoItemInfoByItemID(int64_t) override { return nullptr; }
  int64_t videoItemInfosCount() override { return 0; }
  void resetVideoItemPlayMode() override { *journal_ << QStringLiteral("region reset"); }

 private:
  QStringList* journal_;
};

inline MyBaseView* filled(const platform::Rect& frame, const platform::Color& colour) {
  auto* view = platform::make<MyBaseView>(frame);
  // Zero radii keep the corners square, so the colour fills the whole frame.
  view->setXRadius(0);
  view->setYRadius(0);
  view->setIsDrawFill(true);
  view->setRectFill(colour);
  return view;
}

class FullScreenTest : public meeting_test::MeetingTest {
 protected:
  // Not 0, because the layout's display tests refuse user ID 0.
  static constexpr int64_t kMe = 5;

  void SetUp() override {
    MeetingTest::SetUp();
    QVMeetingRegionFactory factory;
    // The lambda captures the fixture and hands out its region member, so the factory must not
    // stay installed after the test; TearDown puts the defaults back.
    factory.makeVideoPanel = [this](const platform::Rect& frame) {
      QVVideoPanelView panel;
      panel.view = filled(frame, kVideoPanelColor);
      panel.videoView = platform::make<QVView>(platform::Rect(0, 0, frame.size.width, frame.size.height), panel.view);
      // Lets the video view follow the panel when full screen enlarges it.
      panel.videoView->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
      panel.videoRegion = &region;
      return panel;
    };
    factory.makeMultiMediaView = [](const platform::Rect& frame) {
      // No hooks here: multiMedia() then answers with the empty default's.
      return QVRegionView<QVMultiMediaHooks>{filled(frame, kMultiMediaColor), nullptr};
    };
    // Installed before the controller is made, because the layout takes its region views from the
    // factory when it is built. The reset below drops any controller that an earlier test left.
    QVMeetingRegionFactory::install(factory);
    QVMeetingWindowController::resetSharedForTests();
    ASSERT_TRUE(QVMeetingWindowController::registerMeetingWindowControllerFactory());
    ASSERT_NE(owner(), nullptr);
    coordinator()->setMeetingWindowController(owner());
    center()->setMyUserID(kMe);
    center()->setIsMeetingReach(true);
    // With the user ID set and the right column open, this lets isCanDisplayVideoState be true in
    // the normal layout.
    view()->setIsHideVideoContainer(false);
    owner()->window()->makeKeyAndOrderFront();
    settle();
    // Building and showing the window leaves its own calls and posts; clearing them last means a
    // test sees only what it causes.
    fake().clearCalls();
    journal.clear();
    notifications.lines.clear();
  }
  void TearDown() override {
    // Full screen ends first, so the shown region is back in the layout before the window is taken
    // down.
    if (view() != nullptr) view()->exitFullScreenModeWithOptions({});
    settle();
    coordinator()->setMeetingWindowController(nullptr);
    QVMeetingDelegate::sharedInstance()->removeWindowControllerWithKey(QStringLiteral("MyMeetingWindowControllerKey"));
    QVMeetingWindowController::resetSharedForTests();
    // The installed factory still points at this fixture, so it is replaced before the fixture is
    // destroyed.
    QVMeetingRegionFactory::install(QVMeetingRegionFactory::defaults());
    drain();
    MeetingTest::TearDown();
  }

  static QVMeetingWindowController* owner() {
    return qobject_cast<QVMeetingWindowController*>(coordinator()->mainMeetingWindowController());
  }
  static QVMeetingWindowView2* view() { return owner()->contentView(); }
  static platform::Window* window() { return owner()->window(); }
  // The queued posts and the layout's animations run out.
  void settle() {
    // At most 100 steps of 20, 2000 in all, so an animation that never finishes cannot hang the
    // test. The further 300 lets posts queued by the completions run.
    for (int i = 0; i < 100 && platform::AnimationContext::pendingGroupCount() > 0; ++i) advance(20);
    advance(300);
  }
  void post(const char* name) {
    platform::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name), QVariant());
    settle();
  }
  // The "meetingWindow_" full-screen posts since the last look.
  QStringList fullScreenPosts() {
    QStringList out;
    for (const QString& name : notifications.names()) {
      if (name.startsWith(QLatin1String("meetingWindow_")) && name.contains(QLatin1String("FullScreen"))) {
        // sizeof counts the closing zero byte, so 15 - 1 = 14 characters are cut and the rest of
        // the name is kept.
        out << name.mid(int(sizeof("meetingWindow_")) - 1);
      }
    }
    // Empties the whole record, the names filtered out above included, so each call reports only
    // what came after the previous one.
    notifications.lines.clear();
    return out;
  }

  // Holds the journal's address, so the clear in SetUp empties the same list that the region
  // writes to.
  JournalRegion region{&journal};
};

inline constexpr char kDocumentPress[] = "documentTitle_fullScreenButtonDidPress";
inline constexpr char kExitPress[] = "meetingView_exitFullScreenButtonDidPress";
// The closing colon is part of this name and the next; post passes names on unchanged, so it must
// stay.
inline constexpr char kVideoEnterPress[] = "videoRegionView_enterFullScreenButtonDidPress:";
inline constexpr char kVideoExitPress[] = "videoRegionView_exitFullScreenButtonDidPress:";

}  // namespace full_screen_test
