// The right-hand video panel: its frames in the normal state and in a tile's full screen, its
// pictures at 336 x 338 and at 1432 x 900, the will-exit notifications and the hide button.
#include <gtest/gtest.h>

#include "app/videotiles/qv_meeting_video_view2.h"
#include "app/videotiles/qv_video_item_info.h"
#include "app/videotiles/qv_video_region_view.h"
#include "app/videotiles/tests/video_tiles_fixture.h"
#include "app/videotiles/video_tiles_notifications.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/golden.h"

namespace tiles_test {
namespace {

using platform::Rect;

class VideoPanel : public TilesTest {
 protected:
  void TearDown() override {
    panel.reset();
    TilesTest::TearDown();
  }
  QVMeetingVideoView2* make(const Rect& frame = Rect(0, 0, 336, 338)) {
    panel.reset(platform::make<QVMeetingVideoView2>(frame));
    return panel.get();
  }
  // Users with frames of their own colours.
  void withVideo(std::initializer_list<int64_t> ids) {
    int i = 0;
    for (int64_t id : ids) {
      person(id, QStringLiteral("用户%1").arg(id), id == 2 ? 1 : 0);
      panel->videoView()->didUserJoinVideo(id);
      if (QVVideoItemInfo* info = panel->videoView()->getVideoItemInfoByItemID(id))
        info->renderVideoFrame(solidFrame(320, 240, 60 + 30 * i, 90 + 40 * i, 200 - 30 * i));
      ++i;
    }
    panel->videoView()->layoutAllSubviews();
  }
  std::unique_ptr<QVMeetingVideoView2> panel;
};

TEST_F(VideoPanel, FramesInTheNormalStateAndInFullScreen) {
  make();
  EXPECT_EQ(panel->titleContainer()->frame(), Rect(0, 296, 336, 42));
  EXPECT_EQ(panel->videoContainer()->frame(), Rect(0, 0, 336, 296));
  EXPECT_EQ(panel->labelVideo()->frame(), Rect(20, 4, 296, 26));
  EXPECT_EQ(panel->buttonVideoHide()->frame(), Rect(252, 4, 64, 26));
  EXPECT_EQ(panel->videoView()->frame(), Rect(4, 4, 328, 292));
  EXPECT_EQ(panel->videoView()->leftSpace, 4.0);
  EXPECT_EQ(panel->labelVideo()->text(), QStringLiteral("视频"));
  EXPECT_TRUE(panel->buttonVideoHide()->isHidden());
  // The meeting view controller sets the mode through the property; the frame change lays out.
  panel->setProperty("isVideoFullScreenMode", true);
  EXPECT_TRUE(panel->isVideoFullScreenMode());
  panel->setFrame(Rect(8, 0, 1432, 900));
  EXPECT_EQ(panel->titleContainer()->frame(), Rect(0, -42, 1432, 42));
  EXPECT_EQ(panel->videoContainer()->frame(), Rect(0, 0, 1432, 900));
  EXPECT_EQ(panel->videoView()->frame(), Rect(0, 0, 1432, 900));
  // Leaving the window's full screen clears the mode without moving anything.
  post(QVVideoNotif::windowWillExitFullScreen_, {});
  EXPECT_FALSE(panel->isVideoFullScreenMode());
  EXPECT_EQ(panel->titleContainer()->frame(), Rect(0, -42, 1432, 42));
  panel->setFrame(Rect(0, 562, 336, 338));
  EXPECT_EQ(panel->titleContainer()->frame(), Rect(0, 296, 336, 42));
  // Joining and leaving the meeting change nothing.
  post(QVVideoNotif::joinsuccess_broadcast_receive, {});
  post(QVVideoNotif::clearmyself_broadcast_leave, {});
  EXPECT_EQ(panel->videoView()->frame(), Rect(4, 4, 328, 292));
}

TEST_F(VideoPanel, ThePanelsPictures) {
  make();
  withVideo({2, 3, 4});
  expectMatchesGolden(views_fixtures::render(panel.get()), QStringLiteral("panel_336x338"));
  panel->setIsVideoFullScreenMode(true);
  panel->setFrame(Rect(0, 0, 1432, 900));
  post(QVVideoNotif::videoItemView_fullScreenButtonDidPress_, {{"userID", "3"}});
  drain();
  expectMatchesGolden(views_fixtures::render(panel.get()), QStringLiteral("panel_full_screen_1432x900"));
}

TEST_F(VideoPanel, TheHideButtonPostsThroughTheCoordinatorsQueue) {
  make();
  panel->hideVideoButtonDidPressed();
  EXPECT_TRUE(notifications.of(QVVideoNotif::rightcontainer_videoview_hidden).isEmpty());
  drain();
  EXPECT_EQ(notifications.of(QVVideoNotif::rightcontainer_videoview_hidden),
            QStringList({"notification.rightcontainer.videoview.hidden {showState=0}"}));
}

}  // namespace
}  // namespace tiles_test
