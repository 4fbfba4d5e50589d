// The desktop-share and media-on-demand callbacks: the shown sharer and its display commands,
// frames attributed to it (from the main thread at once, from a sharing thread in turn), the
// media status bits, and a media stop forgetting and undisplaying every media video user.
#include <gtest/gtest.h>

#include "app/meeting/coordinator/tests/meeting_view_stand_in.h"

namespace meeting_test {
namespace {

// Fixture for the desktop-share and media callbacks. Tests call the coordinator, drain, and
// compare three records: display commands sent to the engine, calls on the meeting view, and
// posts. The sharer, the media status and the video lists live in the center and survive a reset,
// so steps can build on each other.
class ShareAndMedia : public CallbackTest {
 protected:
  // The base has to be set up first, since the reset works on the engine and records it prepares
  // and drops what that setup left in them.
  void SetUp() override {
    CallbackTest::SetUp();
    reset();
  }
  void reset() {
    fake().clearCalls();
    journal.clear();
    notifications.lines.clear();
  }
  // Both command names are read together so that their relative order shows: an old picture must
  // be taken down before the next is put up.
  std::vector<std::string> displays() { return commands({"VideoUndisplayVideo", "VideoDisplayVideo"}); }
  static YWLiveodItemPtr item(const QString& id, const QString& name = QString()) {
    auto made = std::make_shared<YWLiveodItem>();
    made->strID = id;
    made->strName = name;
    return made;
  }
};

// The steps form one chain, each starting from the sharer the last one left. A repeated start for
// 7 takes 7 down and displays it again; going from 7 to 8 takes down 7 first. An end with nobody
// sharing sends no command and no view call, yet still posts with user 0.
TEST_F(ShareAndMedia, ShareStartsAndEnds) {
  struct Step {
    std::function<void()> event;
    std::vector<std::string> engine;
    QStringList view;
    QStringList posted;
    int64_t sharerAfter;
  };
  QVMeetingDelegate* c = coordinator();
  QVMeetingManager* m = manager();
  // The ID is captured by value because the returned function runs long after this call's
  // parameter is gone.
  auto start = [&](int64_t id) { return [c, m, id] { c->didActivateDesktopShare(m, id); }; };
  auto end = [&] { return [c, m] { c->broadcastManagerDidInactivateDesktopShare(m); }; };
  const std::vector<Step> steps = {
      {end(), {}, {}, {"broadcastManagerDidInactivateDesktopShare: {oldUserID=0}"}, 0},
      {start(7), {"VideoDisplayVideo(7)"}, {"vc didActivateDesktopShare 7"},
       {"broadcastManager:didActivateDesktopShare: {userID=7}"}, 7},
      {start(7), {"VideoUndisplayVideo(7)", "VideoDisplayVideo(7)"}, {"vc didActivateDesktopShare 7"},
       {"broadcastManager:didActivateDesktopShare: {userID=7}"}, 7},
      {start(8), {"VideoUndisplayVideo(7)", "VideoDisplayVideo(8)"}, {"vc didActivateDesktopShare 8"},
       {"broadcastManager:didActivateDesktopShare: {userID=8}"}, 8},
      {end(), {"VideoUndisplayVideo(8)"}, {"vc didInactivateDesktopShare 8"},
       {"broadcastManagerDidInactivateDesktopShare: {oldUserID=8}"}, 0},
      {end(), {}, {}, {"broadcastManagerDidInactivateDesktopShare: {oldUserID=0}"}, 0},
  };
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(index++);
    reset();
    step.event();
    drain();
    EXPECT_EQ(displays(), step.engine);
    EXPECT_EQ(viewCalls(), step.view);
    EXPECT_EQ(notifications.lines, step.posted);
    EXPECT_EQ(center()->activeDesktopShareUserID(), step.sharerAfter);
  }
}

TEST_F(ShareAndMedia, ShareFramesGoToTheShownSharer) {
  // The share renderer's frame type is opaque here: a handle that owns nothing stands for one.
  int marker = 0;
  // Built by sharing ownership with an empty pointer: the handle is not null, yet it frees
  // nothing. The marker must outlive every use of it, and only its address is compared.
  const YWASStreamFramePtr frame(std::shared_ptr<void>(), reinterpret_cast<YWASStreamFrame*>(&marker));
  auto all = [&] {
    coordinator()->renderDesktopShareFrame(manager(), frame);
    coordinator()->renderDesktopShareFrameYUV(manager(), frame);
    coordinator()->renderDesktopShareFrameRGB(manager(), frame);
  };
  // Called on the main thread with no drain before the checks, so these frames must be handled, or
  // dropped, inside the call.
  all();
  EXPECT_EQ(viewCalls(), QStringList());  // nobody shares: dropped
  // The sharer is set directly, because a start callback would add its own view call to the list
  // compared below.
  center()->setActiveDesktopShareUserID(7);
  all();
  EXPECT_EQ(viewCalls(), (QStringList{"vc shareImage 7", "vc shareFrame 7", "vc shareFrameRGB 7"}));
  // All three calls must pass on the very same frame object, which the equal addresses prove.
  EXPECT_EQ(view.frameObjects, std::vector<const void*>(3, frame.get()));

  // From a sharing thread: in turn, behind the end of the share, so dropped.
  journal.clear();
  // The end is queued but not yet run, so user 7 still counts as the sharer when the worker raises
  // its frames. They must wait behind the end and look up the sharer in their own turn; looked up
  // at once, they would be shown for 7.
  coordinator()->broadcastManagerDidInactivateDesktopShare(manager());
  engine.raiseOnWorker("share", [&](fake_engine::FakeRoutine&) { all(); });
  EXPECT_EQ(viewCalls(), QStringList());
  drain();
  EXPECT_EQ(viewCalls(), QStringList{"vc didInactivateDesktopShare 7"});

  // ... and behind a start, so attributed to the new sharer, on the main thread.
  journal.clear();
  view.frameOnMainThread.clear();
  coordinator()->didActivateDesktopShare(manager(), 9);
  engine.raiseOnWorker("share", [&](fake_engine::FakeRoutine&) { coordinator()->renderDesktopShareFrameYUV(manager(), frame); });
  drain();
  EXPECT_EQ(viewCalls(), (QStringList{"vc didActivateDesktopShare 9", "vc shareFrame 9"}));
  // The frame was raised on the worker thread, but the view must receive it on the main thread,
  // and exactly once.
  EXPECT_EQ(view.frameOnMainThread, std::vector<bool>{true});
}

// The two results differ, so a mix-up between the share and media flags would show. Both are
// readable before the drain, so an observer of the posts finds them already set.
TEST_F(ShareAndMedia, ModuleResultsAreRecordedBeforeTheirPosts) {
  coordinator()->didReceiveDesktopShareModuleInitResult(manager(), true);
  coordinator()->didReceiveLodModuleInitResult(manager(), false);
  EXPECT_TRUE(center()->moduleInitASStream());
  EXPECT_FALSE(center()->moduleInitMedia());
  EXPECT_EQ(notifications.lines, QStringList());
  drain();
  EXPECT_EQ(notifications.lines, (QStringList{"broadcastManager:didReceiveDesktopShareModuleInitResult: {result=1}",
                                              "broadcastManager:didReceiveLodModuleInitResult: {result=0}"}));
}

TEST_F(ShareAndMedia, MediaStatusBitsAndViewCalls) {
  // Playing sets bit 2 and clears bit 4; pausing does the reverse; other bits stay. So 0x11
  // becomes 0x13 on play, and 0x13 becomes 0x15 on pause. Start, skip, failure and resource
  // changes leave the status alone and make no view call, while a stop takes 6 to 0.
  struct Step {
    std::function<void()> event;
    int64_t statusBefore;
    int64_t statusAfter;
    QStringList view;
    const char* posted;
  };
  QVMeetingDelegate* c = coordinator();
  QVMeetingManager* m = manager();
  const YWLiveodItemPtr film = item(QStringLiteral("f1"), QStringLiteral("Film"));
  // A null item gives an empty dictionary. The item itself prints as blank in these lines;
  // TheMediaRecordTravelsInTheDictionary checks the pointer.
  const std::vector<Step> steps = {
      {[&] { c->didLodPause(m, film); }, 0, 4, {"vc didUserLodPause f1"}, "broadcastManager:didLodPause: {liveodItem=, strID=f1}"},
      {[&] { c->didLodPlaying(m, film); }, 4, 2, {"vc didUserLodPlay f1"}, "broadcastManager:didLodPlaying: {liveodItem=, strID=f1}"},
      {[&] { c->didLodPlaying(m, film); }, 0x11, 0x13, {"vc didUserLodPlay f1"}, "broadcastManager:didLodPlaying: {liveodItem=, strID=f1}"},
      {[&] { c->didLodPause(m, film); }, 0x13, 0x15, {"vc didUserLodPause f1"}, "broadcastManager:didLodPause: {liveodItem=, strID=f1}"},
      {[&] { c->didLodStart(m, film); }, 6, 6, {}, "broadcastManager:didLodStart: {liveodItem=, strID=f1}"},
      {[&] { c->didLodStart(m, nullptr); }, 6, 6, {}, "broadcastManager:didLodStart: {}"},
      {[&] { c->didLodSkip(m, film); }, 2, 2, {}, "broadcastManager:didLodSkip: {liveodItem=, strID=f1}"},
      {[&] { c->didLodFailed(m, QStringLiteral("f2")); }, 2, 2, {}, "broadcastManager:didLodFailed: {strID=f2}"},
      {[&] { c->didLodResourceAdd(m, film); }, 2, 2, {},
       "broadcastManager:didLodResourceAdd: {liveodItem=, strID=f1, strName=Film}"},
      {[&] { c->didLodResourceRemove(m, QStringLiteral("f1")); }, 2, 2, {}, "broadcastManager:didLodResourceRemove: {strID=f1}"},
      {[&] { c->didLodStop(m, film); }, 6, 0, {"vc didUserLodStop f1"}, "broadcastManager:didLodStop: {liveodItem=, strID=f1}"},
  };
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(index++);
    reset();
    // Each step presets its own status, so the rows do not depend on their order.
    center()->setLodVideoStatus(step.statusBefore);
    step.event();
    drain();
    EXPECT_EQ(center()->lodVideoStatus(), step.statusAfter);
    EXPECT_EQ(viewCalls(), step.view);
    EXPECT_EQ(notifications.lines, QStringList{QString::fromUtf8(step.posted)});
  }
}

// A media file leaves the microphones as they are: a user whose microphone is open as it starts
// reads that it stays open; nobody is told of microphones closing or coming back.
TEST_F(ShareAndMedia, AnOpenMicrophoneIsToldItStaysOpenThroughAMediaFile) {
  const YWLiveodItemPtr film = item(QStringLiteral("f1"));
  // Playing from stopped tells; resuming from a pause and a second playing report do not.
  const struct {
    const char* event;
    int64_t statusBefore;
    bool microphone;
    const char* banner;  // "" for none
  } cases[] = {
      {"play", 0, true, "banner 播放视频期间您的麦克风保持打开"},
      {"play", 0, false, ""},
      {"play", 4, true, ""},
      {"play", 2, true, ""},
      {"stop", 2, true, ""},
      {"stop", 4, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.event << " from " << c.statusBefore << ", microphone "
                                    << c.microphone);
    reset();
    journal.clear();
    center()->setLodVideoStatus(c.statusBefore);
    center()->setMyMicrophoneIsActivate(c.microphone);
    // One side is made a std::string so that the text is compared and not the two pointers.
    if (c.event == std::string("play")) {
      coordinator()->didLodPlaying(manager(), film);
    } else {
      coordinator()->didLodStop(manager(), film);
    }
    drain();
    const QStringList banners = journal.filter(QStringLiteral("banner"));
    EXPECT_EQ(banners, c.banner[0] ? QStringList{QString::fromUtf8(c.banner)} : QStringList());
  }
}

TEST_F(ShareAndMedia, TheMediaRecordTravelsInTheDictionary) {
  const YWLiveodItemPtr film = item(QStringLiteral("f1"));
  YWLiveodItemPtr seen;
  // The dictionary carries the shared pointer itself, so the final comparison proves that
  // observers get the same record and not a copy of its fields.
  notifications.onPost = [&](const platform::Notification& n) {
    seen = n.object.toMap().value(QStringLiteral("liveodItem")).value<YWLiveodItemPtr>();
  };
  coordinator()->didLodStop(manager(), film);
  drain();
  EXPECT_EQ(seen, film);
}

// A stop takes down every listed media user, not just the shown one: with 31 and 32 listed and 32
// shown, both are undisplayed. The list and the shown ID are emptied, which also gives the next
// case a clean start.
TEST_F(ShareAndMedia, MediaStopForgetsEveryMediaVideoUser) {
  struct Case {
    const char* what;
    QStringList listed;
    int64_t shown;
    std::vector<std::string> engine;
  };
  const Case cases[] = {
      {"none listed", {}, 0, {}},
      {"two listed, one shown", {"31", "32"}, 32, {"VideoUndisplayVideo(31)", "VideoUndisplayVideo(32)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& key : c.listed) center()->activeLodVideoUserList().insert(key, key);
    center()->setActiveLodVideoUserID(c.shown);
    // A camera user is added to show that the stop touches only the media list.
    center()->activeVideoUserList().insert(QStringLiteral("8"), QStringLiteral("8"));
    center()->setLodVideoStatus(2);
    // The reset comes after the state is prepared and clears only the records, so the lists and
    // the status set above are still there for the stop.
    reset();
    coordinator()->didLodStop(manager(), item(QStringLiteral("f1")));
    drain();
    EXPECT_EQ(center()->lodVideoStatus(), 0);
    EXPECT_EQ(displays(), c.engine);
    EXPECT_TRUE(center()->activeLodVideoUserList().isEmpty());
    EXPECT_EQ(center()->activeLodVideoUserID(), 0);
    EXPECT_EQ(center()->activeVideoUserList().keys(), QStringList{"8"});  // camera users stay
    EXPECT_EQ(viewCalls(), QStringList{"vc didUserLodStop f1"});         // no per-user quit
    EXPECT_EQ(notifications.names(), QStringList{"broadcastManager:didLodStop:"});
  }
}

}  // namespace
}  // namespace meeting_test
