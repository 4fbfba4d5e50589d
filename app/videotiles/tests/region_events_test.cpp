// The region following the meeting: joins and quits, host and presenter changes, local and
// remote levels (a telephone line's on its owner's tile), the tiles' full-screen requests with
// their payloads, Escape and double clicks, and the last video leaving in full screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/platform/appkit/event.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/qv_video_region_view.h"
#include "app/videotiles/qv_video_wave_value_view.h"
#include "app/videotiles/tests/video_tiles_fixture.h"
#include "app/videotiles/video_tiles_notifications.h"
#include "app/viewkit/controls/base_label.h"

namespace tiles_test {
namespace {

using platform::Rect;

class RegionEvents : public TilesTest {
 protected:
  void SetUp() override {
    TilesTest::SetUp();
    region.reset(platform::make<QVVideoRegionView>(Rect(0, 0, 600, 400)));
    captured = {};
    notifications.onPost = [this](const platform::Notification& n) {
      if (n.name.startsWith(QLatin1String("videoRegionView_")) || n.name.startsWith(QLatin1String("meetingView_")))
        captured << n;
    };
  }
  void TearDown() override {
    notifications.onPost = nullptr;
    region.reset();
    TilesTest::TearDown();
  }
  void join(std::initializer_list<int64_t> ids) {
    for (int64_t id : ids) {
      if (!fake().users.count(id)) person(id, QStringLiteral("U%1").arg(id));
      region->didUserJoinVideo(id);
    }
  }
  void requestFullScreen(int64_t id) {
    post(QVVideoNotif::videoItemView_fullScreenButtonDidPress_,
         {{QStringLiteral("itemID"), QStringLiteral("258")}, {QStringLiteral("userID"), QString::number(id)}});
  }
  qint64 level(int64_t id) const {
    QVVideoItemView* view = region->getVideoItemViewByItemID(id);
    return view != nullptr ? view->waveLabel()->waveValue() : -1;
  }
  // The captured posts' names, and then forgets them.
  QStringList posted() {
    drain();
    QStringList out;
    for (const platform::Notification& n : captured) out << n.name;
    last = captured;
    captured.clear();
    return out;
  }
  std::unique_ptr<QVVideoRegionView> region;
  QList<platform::Notification> captured, last;
};

TEST_F(RegionEvents, JoinsAndQuits) {
  join({2});
  const QDateTime joined = region->getVideoItemInfoByItemID(2)->joinDate;
  region->didUserJoinVideo(0);
  EXPECT_EQ(region->videoItemInfos().size(), 1);
  join({2, 3});
  EXPECT_EQ(region->getVideoItemInfoByItemID(2)->joinDate, joined) << "a second join keeps the record";
  EXPECT_EQ(region->lineSubviews, 2);
  region->didUserQuitVideo(99);  // nobody: the reorder still runs
  EXPECT_EQ(region->videoItemIDs, QStringList({"2", "3"}));
  region->didUserQuitVideo(2);
  EXPECT_EQ(region->videoItemIDs, QStringList({"3"}));
  EXPECT_EQ(region->getVideoItemInfoByItemID(2), nullptr);
  EXPECT_EQ(region->lineSubviews, 1);
}

// Cameras opening one at a time: each one's tile is bound, shown in a cell of the grid and
// displayed at its own join, the first beyond a grid's size (the fifth, the tenth) too.
TEST_F(RegionEvents, EveryJoinedVideoHasItsTileAtOnce) {
  for (int64_t id = 2; id <= 17; ++id) {
    const qint64 count = id - 1;
    SCOPED_TRACE(count);
    videoCalls();
    join({id});
    EXPECT_EQ(region->lineSubviews, count <= 1 ? 1 : count <= 4 ? 2 : count <= 9 ? 3 : 4);
    EXPECT_TRUE(videoCalls().contains(QStringLiteral("display %1").arg(id)));
    const std::vector<QVVideoItemView*>& pool = region->videoSubviews();
    for (int64_t user = 2; user <= id; ++user) {
      QVVideoItemView* view = region->getVideoItemViewByItemID(user);
      ASSERT_NE(view, nullptr) << "user " << user;
      EXPECT_EQ(region->getVideoItemInfoByItemID(user)->itemView.data(), view);
      EXPECT_FALSE(view->isHidden()) << "user " << user;
      EXPECT_LT(std::find(pool.begin(), pool.end(), view) - pool.begin(), region->itemSubviewsMax) << "user " << user;
    }
  }
}

TEST_F(RegionEvents, ASkippedDisplayIsNotRetriedUntilThePlayModeIsDecidedAgain) {
  center()->setIsMeetingReach(false);
  videoCalls();
  join({2});
  EXPECT_EQ(videoCalls(), QStringList()) << "nothing asked while the server is unreachable";
  center()->setIsMeetingReach(true);
  drain();
  EXPECT_EQ(videoCalls(), QStringList()) << "the tile keeps no skipped request";
  region->resetVideoItemPlayMode();  // the view controller's re-decision
  EXPECT_EQ(videoCalls(), QStringList({"display 2"}));
}

TEST_F(RegionEvents, ARoleChangeReordersAndRelabelsEveryListedTile) {
  join({2, 3});
  EXPECT_EQ(region->videoItemIDs, QStringList({"2", "3"}));
  coordinator()->didUpdateUserInfo(manager(), meeting_test::user(3, QStringLiteral("U3"), 2), 1);
  drain();
  EXPECT_EQ(region->videoItemIDs, QStringList({"3", "2"})) << "the presenter first";
  EXPECT_EQ(region->getVideoItemViewByItemID(3)->videoRoleLabel()->text(), QStringLiteral("(主讲人)"));
  EXPECT_EQ(region->videoSubviews()[0]->userID(), 3);
  // A change for a user without a tile reorders all the same.
  region->videoItemIDs = QStringList({"2", "3"});
  person(9, QStringLiteral("U9"));
  coordinator()->didUpdateUserInfo(manager(), meeting_test::user(9, QStringLiteral("U9"), 1), 1);
  drain();
  EXPECT_EQ(region->videoItemIDs, QStringList({"3", "2"}));
}

TEST_F(RegionEvents, LevelsReachTheirTilesAndATelephoneLineItsOwners) {
  person(kMe, QStringLiteral("我"));
  person(4, QStringLiteral("Phone 5550"), 0, 12);
  person(2, QStringLiteral("U2"), 0, 0, QStringLiteral("4"));  // owns line 4
  person(5, QStringLiteral("Phone 5551"), 0, 12);             // a line of nobody
  post(QVVideoNotif::microphoneAudioWaveValue_, {{"value", "40"}, {"userID", "1"}});  // no tile yet: dropped
  join({kMe, 2, 3});
  EXPECT_EQ(level(kMe), 0);
  const struct {
    const char* name;
    QVariantMap object;
    int64_t tile;
    qint64 level;
  } cases[] = {
      {QVVideoNotif::microphoneAudioWaveValue_, {{"value", "40"}, {"userID", "3"}}, kMe, 40},  // "userID" not read
      {QVVideoNotif::speakerAudioWaveValue_userID_, {{"value", "70"}, {"userID", "3"}}, 3, 70},
      {QVVideoNotif::speakerAudioWaveValue_userID_, {{"value", "55"}, {"userID", "4"}}, 2, 55},
      {QVVideoNotif::speakerAudioWaveValue_userID_, {{"value", "90"}, {"userID", "5"}}, 2, 55},
      {QVVideoNotif::speakerAudioWaveValue_userID_, {{"userID", "3"}}, 3, 0},  // no value: 0 clears
  };
  for (const auto& c : cases) {
    post(c.name, c.object);
    EXPECT_EQ(level(c.tile), c.level) << c.name << " " << c.object.value("userID").toString().toStdString();
  }
}

TEST_F(RegionEvents, FullScreenTogglesAndTheirPayloads) {
  join({2, 3});
  videoCalls();
  requestFullScreen(2);
  EXPECT_TRUE(region->isVideoShowModeFullScreen);
  EXPECT_EQ(region->fullScreenUserID, 2);
  EXPECT_EQ(posted(), QStringList({QVVideoNotif::videoRegionView_enterFullScreenButtonDidPress_}));
  const QVariantMap enter = last[0].object.toMap();
  EXPECT_EQ(enter.value("userID").typeId(), QMetaType::QString);
  EXPECT_EQ(enter.value("userID").toString(), QStringLiteral("2"));
  EXPECT_EQ(enter.value("videoItemView").value<QObject*>(), region->getVideoItemViewByItemID(2));
  EXPECT_EQ(enter.value("videoRegionView").value<QObject*>(), region.get());
  EXPECT_TRUE(last[0].userInfo.isEmpty());
  EXPECT_EQ(region->getVideoItemViewByItemID(2)->frame(), Rect(0, 0, 600, 400));
  // Another tile's request moves the full screen there.
  requestFullScreen(3);
  EXPECT_EQ(region->fullScreenUserID, 3);
  EXPECT_EQ(posted(), QStringList({QVVideoNotif::videoRegionView_enterFullScreenButtonDidPress_}));
  // The full-screen tile's own request ends it; the relayout waits for the window.
  requestFullScreen(3);
  EXPECT_FALSE(region->isVideoShowModeFullScreen);
  EXPECT_EQ(posted(), QStringList({QVVideoNotif::videoRegionView_exitFullScreenButtonDidPress_}));
  EXPECT_EQ(region->getVideoItemViewByItemID(3)->frame(), Rect(0, 0, 600, 400));
  post(QVVideoNotif::windowWillExitFullScreen_, {});
  drain();
  EXPECT_NE(region->getVideoItemViewByItemID(3)->frame(), Rect(0, 0, 600, 400));
  // A user without a tile: the payload has no "videoItemView".
  requestFullScreen(77);
  posted();
  EXPECT_FALSE(last[0].object.toMap().contains("videoItemView"));
}

TEST_F(RegionEvents, EscapeAndDoubleClicksLeaveTheTileFullScreen) {
  join({2, 3});
  platform::Event escape;
  escape.type = platform::EventType::KeyDown;
  escape.keyCode = 53;
  platform::Event twice;
  twice.type = platform::EventType::LeftMouseDown;
  twice.clickCount = 2;
  for (const platform::Event* e : {&escape, &twice}) {
    region->keyDown(&escape);  // outside full screen: nothing
    region->mouseDown(&twice);
    EXPECT_EQ(posted(), QStringList());
    requestFullScreen(2);
    posted();
    meetingView.fullScreen = 2;
    if (e == &escape) {
      region->keyDown(e);
    } else {
      region->mouseDown(e);
    }
    EXPECT_FALSE(region->isVideoShowModeFullScreen);
    EXPECT_EQ(region->fullScreenUserID, 0);
    EXPECT_EQ(posted(), QStringList({QVVideoNotif::meetingView_exitFullScreenButtonDidPress}));
    EXPECT_EQ(last[0].object.toMap().value("multiMediaView").value<QObject*>(), region.get());
    EXPECT_FALSE(region->getVideoItemViewByItemID(3)->isHidden()) << "the grid again";
    meetingView.fullScreen = 0;
  }
  // While the multimedia area is full screen nothing is asked of the meeting view.
  requestFullScreen(2);
  meetingView.fullScreen = 1;
  posted();
  region->keyDown(&escape);
  EXPECT_EQ(posted(), QStringList());
}

TEST_F(RegionEvents, LeavingVideoDuringTheTileFullScreen) {
  join({2, 3, 4});
  requestFullScreen(2);
  meetingView.fullScreen = 2;
  posted();
  region->didUserQuitVideo(3);  // another user: the full-screen tile stays
  EXPECT_EQ(region->fullScreenUserID, 2);
  EXPECT_EQ(posted(), QStringList());
  region->didUserQuitVideo(2);  // the panel fills the view: the first listed user takes over
  EXPECT_TRUE(region->isVideoShowModeFullScreen);
  EXPECT_EQ(region->fullScreenUserID, 4);
  EXPECT_EQ(posted(), QStringList({QVVideoNotif::videoRegionView_enterFullScreenButtonDidPress_}));
  region->didUserQuitVideo(4);  // the last: the meeting view leaves, the grid is empty
  EXPECT_FALSE(region->isVideoShowModeFullScreen);
  EXPECT_EQ(region->fullScreenUserID, 0);
  EXPECT_TRUE(posted().contains(QVVideoNotif::meetingView_exitFullScreenButtonDidPress));
  EXPECT_EQ(region->lineSubviews, 1);
  EXPECT_EQ(region->videoSubviews()[0]->userID(), 0);
  EXPECT_FALSE(region->videoSubviews()[0]->isHidden());
  EXPECT_EQ(region->videoSubviews()[0]->frame(), Rect(1, 1, 598, 398));
  // Not filling the view: the full screen simply ends.
  join({5, 6});
  requestFullScreen(5);
  meetingView.fullScreen = 0;
  posted();
  region->didUserQuitVideo(5);
  EXPECT_FALSE(region->isVideoShowModeFullScreen);
  EXPECT_EQ(posted(), QStringList());
}

}  // namespace
}  // namespace tiles_test
