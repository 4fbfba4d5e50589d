// The video callbacks: the camera and media-file video users kept in the state, the undisplay
// commands for streams that leave or are replaced, the view controller's join and quit calls and
// the delayed play-mode reset, the frames routed from the main thread and from a decode thread,
// and the camera notices at the video item.
#include <gtest/gtest.h>

#include "app/meeting/coordinator/tests/meeting_view_stand_in.h"
#include "app/camera/yw_video_frame.h"

namespace meeting_test {
namespace {

// Equal to kLodVideoUserID, which is file-local in video_callbacks.cpp and cannot be named here.
// The two must change together, or the cases built on this ID take the camera path.
constexpr int64_t kLod = 0x7F00000000000000LL;

// A callback queues its view calls and notifications, so the tests here raise it, run the queue
// with drain() and then read the journal. Work with a delay needs advance() on top.
class Video : public CallbackTest {
 protected:
  // The records are cleared after the join, so whatever joining leaves in them cannot show up in a
  // test's expectations.
  void SetUp() override {
    CallbackTest::SetUp();
    joinAs(5);
    reset();
  }
  // Empties the recorded engine calls, view calls and notifications only. The lists and the active
  // users in the center keep their values, so a test that needs them empty clears them itself.
  void reset() {
    fake().clearCalls();
    journal.clear();
    notifications.lines.clear();
  }
  // Display commands are asked for as well, so a step that sent one would fail the comparison with
  // its expected undisplays.
  std::vector<std::string> undisplays() { return commands({"VideoUndisplayVideo", "VideoDisplayVideo"}); }
  // QMap hands out its keys sorted, here as text, so expected lists are in string order and not in
  // the order of joining.
  QStringList keys(QMap<QString, QString>& list) { return list.keys(); }
  // The role argument makes isLodUser() true, so a user with an ordinary ID such as 31 takes the
  // media path too.
  static YWUserInfoPtr media(int64_t id) { return user(id, QStringLiteral("media"), 0x20); }
};

// Each case starts with empty lists and no shown media user. Commands and view calls are compared
// after every step, the lists and the shown user once, after the last step.
TEST_F(Video, JoinsAndQuitsKeepTheListsAndTheShownMediaUser) {
  struct Step {
    std::function<void()> event;
    std::vector<std::string> engine;  // commands sent
    QStringList view;                 // view-controller calls, the delayed reset left out
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    QStringList cameraUsers;
    QStringList mediaUsers;
    // 0 when no media user is shown.
    int64_t shownMedia;
  };
  QVMeetingDelegate* c = coordinator();
  QVMeetingManager* m = manager();
  // The returned callable runs long after this lambda has returned, so the user pointer is
  // captured by value; a reference to u would dangle.
  auto join = [&](YWUserInfoPtr u) { return [c, m, u] { c->didUserJoinVideo(m, u); }; };
  auto quit = [&](int64_t id) { return [c, m, id] { c->didUserQuitVideo(m, id); }; };
  // In the replacement case, 31 joins while the shown ID is 0, so nothing is undisplayed. When 32
  // joins, 31 is undisplayed but stays listed. The quit of 31 therefore still counts as media,
  // sends a second undisplay for 31 and leaves 32 shown. In the last case 9 is in both lists; the
  // media list decides the branch, so its camera entry stays.
  const std::vector<Case> cases = {
      {"camera user joins and quits",
       {{join(user(8, QStringLiteral("Bo"))), {}, {"vc didUserJoinVideo 8"}},
        {quit(8), {"VideoUndisplayVideo(8)"}, {"vc didUserQuitVideo 8"}}},
       {}, {}, 0},
      {"the media ID without the media role",
       {{join(user(kLod, QStringLiteral("lod"))), {},
         {QStringLiteral("vc didUserJoinLodVideo %1").arg(kLod), QStringLiteral("vc resetDocumentViewStateByVideoJoin %1").arg(kLod)}}},
       {}, {QString::number(kLod)}, kLod},
      {"media B replaces shown A, A stays listed until it quits",
       {{join(media(31)), {}, {"vc didUserJoinLodVideo 31", "vc resetDocumentViewStateByVideoJoin 31"}},
        {join(media(32)), {"VideoUndisplayVideo(31)"},
         {"vc didUserJoinLodVideo 32", "vc resetDocumentViewStateByVideoJoin 32"}},
        {quit(31), {"VideoUndisplayVideo(31)"}, {"vc didUserQuitLodVideo 31"}}},
       {}, {"32"}, 32},
      {"the shown media user joins again",
       {{join(media(31)), {}, {"vc didUserJoinLodVideo 31", "vc resetDocumentViewStateByVideoJoin 31"}},
        {join(media(31)), {}, {"vc didUserJoinLodVideo 31", "vc resetDocumentViewStateByVideoJoin 31"}}},
       {}, {"31"}, 31},
      {"the shown media user quits: nobody takes its place",
       {{join(media(31)), {}, {"vc didUserJoinLodVideo 31", "vc resetDocumentViewStateByVideoJoin 31"}},
        {join(media(32)), {"VideoUndisplayVideo(31)"},
         {"vc didUserJoinLodVideo 32", "vc resetDocumentViewStateByVideoJoin 32"}},
        {quit(32), {"VideoUndisplayVideo(32)"}, {"vc didUserQuitLodVideo 32"}}},
       {}, {"31"}, 0},
      {"a lost link reports every video gone; the rejoin reports the one still sent",
       {{join(user(8, QStringLiteral("Bo"))), {}, {"vc didUserJoinVideo 8"}},
        {join(user(9, QStringLiteral("Cy"))), {}, {"vc didUserJoinVideo 9"}},
        {quit(8), {"VideoUndisplayVideo(8)"}, {"vc didUserQuitVideo 8"}},
        {quit(9), {"VideoUndisplayVideo(9)"}, {"vc didUserQuitVideo 9"}},
        {join(user(9, QStringLiteral("Cy"))), {}, {"vc didUserJoinVideo 9"}}},
       {"9"}, {}, 0},
      {"a quit for a user in neither list is a camera quit",
       {{quit(77), {"VideoUndisplayVideo(77)"}, {"vc didUserQuitVideo 77"}}}, {}, {}, 0},
      {"a camera user that later joins as media leaves the media list only",
       {{join(user(9, QStringLiteral("Cy"))), {}, {"vc didUserJoinVideo 9"}},
        {join(media(9)), {}, {"vc didUserJoinLodVideo 9", "vc resetDocumentViewStateByVideoJoin 9"}},
        {quit(9), {"VideoUndisplayVideo(9)"}, {"vc didUserQuitLodVideo 9"}}},
       {"9"}, {}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // State left by one case would change the next: the second case ends with kLod shown, and the
    // first media join after it would then send an undisplay for kLod.
    center()->activeVideoUserList().clear();
    center()->activeLodVideoUserList().clear();
    center()->setActiveLodVideoUserID(0);
    for (const Step& step : test.steps) {
      // The expected lists hold what this step alone causes, so the records of the step before
      // must go first.
      reset();
      step.event();
      // The callback has only queued its work so far; a view call here would mean that it ran
      // inside the engine's callback.
      EXPECT_EQ(viewCalls(), QStringList());
      drain();
      EXPECT_EQ(undisplays(), step.engine);
      EXPECT_EQ(viewCalls(), step.view);
      // The reset is due after 50 ms, so 60 ms covers it. Waiting it out within the step also
      // keeps it from landing in the next step's view calls.
      advance(60);  // the play-mode reset of this step
      EXPECT_EQ(viewCalls().filter(QStringLiteral("resetVideoItemPlayMode")).size(), 1);
    }
    EXPECT_EQ(keys(center()->activeVideoUserList()), test.cameraUsers);
    EXPECT_EQ(keys(center()->activeLodVideoUserList()), test.mediaUsers);
    EXPECT_EQ(center()->activeLodVideoUserID(), test.shownMedia);
    EXPECT_EQ(notifications.lines, QStringList());  // joins and quits post nothing
  }
}

// The join and the quit each schedule their own reset and neither cancels the other, so two are
// expected. The checks stand at 40 ms, before the 50 ms delay is over, and at 60 ms, after it.
TEST_F(Video, ThePlayModeResetComesFiftyMillisecondsAfterEachJoinOrQuit) {
  coordinator()->didUserJoinVideo(manager(), user(8, QStringLiteral("Bo")));
  coordinator()->didUserQuitVideo(manager(), 8);
  drain();
  advance(40);
  EXPECT_EQ(viewCalls().filter(QStringLiteral("reset")), QStringList());
  advance(20);
  EXPECT_EQ(viewCalls().filter(QStringLiteral("reset")),
            (QStringList{"vc resetVideoItemPlayMode", "vc resetVideoItemPlayMode"}));
}

// Neither 8 nor 9 is in the media list, so both quits take the camera branch. The quit of 9 does
// not match the active 8 and leaves it; the quit of 8 sets it to 0.
TEST_F(Video, AQuitClearsTheActiveCameraUser) {
  center()->setActiveVideoUserID(8);
  coordinator()->didUserQuitVideo(manager(), 9);
  drain();
  EXPECT_EQ(center()->activeVideoUserID(), 8);
  coordinator()->didUserQuitVideo(manager(), 8);
  drain();
  EXPECT_EQ(center()->activeVideoUserID(), 0);
}

TEST_F(Video, FramesGoToCameraOrMediaViewsOrAreDropped) {
  // Two listed media users are needed to tell a listed user from the shown one. kLod is left out,
  // since its ID alone makes it media.
  center()->activeLodVideoUserList().insert(QStringLiteral("31"), QStringLiteral("31"));
  center()->activeLodVideoUserList().insert(QStringLiteral("32"), QStringLiteral("32"));
  struct Case {
    int64_t shown;
    int64_t userID;
    const char* routed;  // "" dropped
  };
  // With nobody shown, kLod is media by its ID but differs from the shown 0, so its frame is
  // dropped. With 32 shown, 31 is media by the list and is dropped as well. 8 is neither listed
  // nor shown and goes to the camera view without any check that it joined.
  const Case cases[] = {
      {0, kLod, ""},
      {kLod, kLod, "didRenderLodVideo"},
      {32, 32, "didRenderLodVideo"},
      {32, 31, ""},  // listed, not shown
      {32, 8, "didRenderVideo"},
      {32, 4040, "didRenderVideo"},  // never joined
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userID);
    center()->setActiveLodVideoUserID(c.shown);
    journal.clear();
    auto frame = std::make_shared<YWVideoFrame>();
    // Cleared for each case, so the comparison below sees this case's frame only.
    view.frameObjects.clear();
    coordinator()->userIDRenderVideoFrame(manager(), c.userID, frame);
    // On the main thread the frame is routed inside the call.
    if (c.routed[0] != '\0') {
      EXPECT_EQ(viewCalls(), QStringList{QStringLiteral("vc %1 %2").arg(QLatin1String(c.routed)).arg(c.userID)});
      // Compares addresses: the view must get the very frame object that was passed in, not a copy
      // of it.
      EXPECT_EQ(view.frameObjects, std::vector<const void*>{frame.get()});
    } else {
      EXPECT_EQ(viewCalls(), QStringList());
    }
  }
}

TEST_F(Video, AFrameFromADecodeThreadIsRoutedOnTheMainThreadInItsTurn) {
  auto frame = std::make_shared<YWVideoFrame>();
  coordinator()->didUserJoinVideo(manager(), media(31));  // queued, not yet run
  // Off the main thread the callback queues the frame instead of routing it, which puts it behind
  // the join queued above.
  engine.raiseOnWorker("decode", [&](fake_engine::FakeRoutine&) {
    coordinator()->userIDRenderVideoFrame(manager(), 31, frame);
  });
  // Both the join and the frame are still waiting; the worker must not have called the view
  // itself.
  EXPECT_EQ(viewCalls(), QStringList());
  drain();
  // Behind the join: 31 is the shown media user by then.
  EXPECT_EQ(viewCalls(), (QStringList{"vc didUserJoinLodVideo 31", "vc resetDocumentViewStateByVideoJoin 31",
                                      "vc didRenderLodVideo 31"}));
  EXPECT_EQ(view.frameObjects, std::vector<const void*>{frame.get()});
  // Records the thread at the moment of delivery, which the order of the view calls could not
  // show.
  EXPECT_EQ(view.frameOnMainThread, std::vector<bool>{true});
}

TEST_F(Video, AFrameOnTheMainThreadOvertakesAQueuedJoin) {
  coordinator()->didUserJoinVideo(manager(), media(31));
  // The queued join has not run, so the shown ID is still 0 and the media list is empty. 31
  // therefore counts as a camera user, although it was reported with the media role.
  coordinator()->userIDRenderVideoFrame(manager(), 31, std::make_shared<YWVideoFrame>());
  EXPECT_EQ(viewCalls(), QStringList{"vc didRenderVideo 31"});  // routed by the lists as they still are
}

TEST_F(Video, WithoutAMeetingWindowFramesAndJoinsReachNoViewAndTheStateStillChanges) {
  // An empty factory removes the key's. That leaves no meeting window only while no controller has
  // been made for the key, because a kept one would still be answered.
  coordinator()->registerWindowControllerFactory(QStringLiteral("MyMeetingWindowControllerKey"), nullptr);
  coordinator()->didUserJoinVideo(manager(), media(31));
  drain();
  coordinator()->userIDRenderVideoFrame(manager(), 31, std::make_shared<YWVideoFrame>());
  // Long enough for a play-mode reset to fall due; without a view controller none is scheduled, so
  // the journal stays empty.
  advance(60);
  EXPECT_EQ(viewCalls(), QStringList());
  // The join updates the center whether or not there is a view to tell.
  EXPECT_EQ(center()->activeLodVideoUserID(), 31);
}

// Frames follow the meeting window: once its controller is another, they reach that one's view
// controller, and no view once there is no meeting window.
TEST_F(Video, FramesFollowTheMeetingWindowWhenItsControllerIsReplaced) {
  const QString key = QStringLiteral("MyMeetingWindowControllerKey");
  // This first frame also fills the cached route, so the frames after it test whether the cache
  // notices a change of controller.
  coordinator()->userIDRenderVideoFrame(manager(), 8, std::make_shared<YWVideoFrame>());
  EXPECT_EQ(viewCalls(), QStringList{"vc didRenderVideo 8"});
  QStringList other_journal;
  MeetingViewStandIn other{&other_journal};
  // The kept controller has to go first: the registry asks a factory only when it holds none, so a
  // new factory alone would change nothing.
  coordinator()->removeWindowControllerWithKey(key);
  coordinator()->registerWindowControllerFactory(key, [&other] {
    auto* controller = new platform::WindowController();
    controller->setProperty("viewController", QVariant::fromValue<QObject*>(&other));
    return QVMeetingDelegate::WindowControllerRef(controller, [](platform::WindowController* c) { delete c; });
  });
  // The lookup makes the new controller, which differs from the cached owner, so the route is
  // asked for again before the frame is delivered.
  coordinator()->userIDRenderVideoFrame(manager(), 9, std::make_shared<YWVideoFrame>());
  EXPECT_EQ(other_journal, QStringList{"vc didRenderVideo 9"});
  EXPECT_EQ(viewCalls(), QStringList{"vc didRenderVideo 8"});
  coordinator()->removeWindowControllerWithKey(key);
  coordinator()->registerWindowControllerFactory(key, nullptr);
  // With neither controller nor factory the owner is null, and routing returns before it looks at
  // the view cached for the last window.
  coordinator()->userIDRenderVideoFrame(manager(), 10, std::make_shared<YWVideoFrame>());
  EXPECT_EQ(other_journal, QStringList{"vc didRenderVideo 9"});
  EXPECT_EQ(viewCalls(), QStringList{"vc didRenderVideo 8"});
}

TEST_F(Video, PostingCallbacksAndTheCameraNotices) {
  struct Case {
    const char* what;
    std::function<void()> call;
    // Null for the callbacks that keep nothing in the center and only post or call the view.
    std::function<bool()> stateNow;
    QStringList journal;
  };
  QVMeetingDelegate* c = coordinator();
  QVMeetingManager* m = manager();
  QVMeetingCenter* s = center();
  // The expected entries are in order: a camera notice follows its notification, while didSetVideo
  // tells the view before it posts. The number in brackets is the last argument of the tool item
  // message.
  const std::vector<Case> cases = {
      {"module", [&] { c->didReceiveVideoModuleInitResult(m, true); }, [&] { return s->moduleInitVideo(); },
       {"post broadcastManager:didReceiveVideoModuleInitResult:"}},
      {"no camera", [&] { c->isCameraAvailable(m, false); }, [&] { return !s->myCameraIsHas(); },
       {"post broadcastManager:isCameraAvailable:"}},
      {"camera sent", [&] { c->broadcastManagerDidActivateCamera(m); }, [&] { return s->myCameraIsActivate(); },
       {"post broadcastManagerDidActivateCamera:", "video item 您的视频已被广播，请确保摄像头处于正常状态 (1)"}},
      {"camera closed", [&] { c->broadcastManagerDidInactivateCamera(m); }, [&] { return !s->myCameraIsActivate(); },
       {"post broadcastManagerDidInactivateCamera:", "video item 您的视频已被关闭 (1)"}},
      {"displayed", [&] { c->didDisplayVideo(m, user(8, QStringLiteral("Bo"))); }, nullptr,
       {"post broadcastManager:didDisplayVideo:"}},
      {"undisplayed", [&] { c->didUndisplayVideo(m, 8); }, nullptr, {"post broadcastManager:didUndisplayVideo:"}},
      {"activated no", [&] { c->didSetVideo(m, user(8, QStringLiteral("Bo")), false); }, nullptr,
       {"vc didSetVideo 8 NO", "post broadcastManager:didSetVideo:active:"}},
      {"sync display", [&] { c->didVideoSyncDisplay(m, true, {QStringLiteral("8"), QStringLiteral("9")}); }, nullptr,
       {"post broadcastManager:didVideoSyncDisplay:users:"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    reset();
    test.call();
    if (test.stateNow) {
      // Checked before the queue runs, because these callbacks set the center's state inside the
      // call and queue only the notification.
      EXPECT_TRUE(test.stateNow());
    }
    EXPECT_EQ(journal, QStringList());
    drain();
    EXPECT_EQ(journal, test.journal);
  }
}

// Flags travel as "1" or "0" and user IDs as decimal text, the sign kept for -3. A null user in
// didDisplayVideo gives a dictionary without a userID.
TEST_F(Video, TheDictionaries) {
  QList<QVariantMap> objects;
  // Collects each posted dictionary in the order of posting, which is the order of the calls below
  // because they share one queue.
  notifications.onPost = [&](const platform::Notification& n) { objects << n.object.toMap(); };
  coordinator()->didReceiveVideoModuleInitResult(manager(), false);
  coordinator()->isCameraAvailable(manager(), false);
  coordinator()->didDisplayVideo(manager(), user(8, QStringLiteral("Bo")));
  coordinator()->didDisplayVideo(manager(), nullptr);
  coordinator()->didUndisplayVideo(manager(), -3);
  coordinator()->didSetVideo(manager(), user(8, QStringLiteral("Bo")), true);
  coordinator()->didVideoSyncDisplay(manager(), false, {QStringLiteral("8"), QStringLiteral("9")});
  coordinator()->broadcastManagerDidActivateCamera(manager());
  drain();
  const QList<QVariantMap> expected = {
      {{"result", "0"}},
      {{"isAvailable", "0"}},
      {{"userID", "8"}},
      {},
      {{"userID", "-3"}},
      {{"active", "1"}, {"userID", "8"}},
      {{"usersArray", QStringList{"8", "9"}}, {"bAutoSync", "0"}},
      {},
  };
  EXPECT_EQ(objects, expected);
}

// The answer is returned directly, with no queue to drain, and stays true even when the state says
// that there is no camera.
TEST_F(Video, CaptureMayAlwaysStart) {
  center()->setMyCameraIsHas(false);
  EXPECT_EQ(coordinator()->broadcastManagerDidStartCaptureVideo(manager()), std::optional<bool>(true));
}

}  // namespace
}  // namespace meeting_test
