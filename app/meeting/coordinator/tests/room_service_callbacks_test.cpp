// The room-service callbacks: each one's state change, notification and view or hand-over call,
// the call-progress texts, the settings query that makes the bridge answer "mac", and the
// callbacks that do nothing.
#include <gtest/gtest.h>

#include "app/meeting/coordinator/tests/meeting_view_stand_in.h"
#include "app/platform/foundation/user_defaults.h"

namespace meeting_test {
namespace {

using RoomServices = CallbackTest;

// Runs each callback alone against one coordinator. Nothing may be journaled during the call
// itself; after the drain, the journal fixes the order of view calls, posts and hand-overs, the
// notification list fixes the dictionaries, and an optional check reads the resulting state.
TEST_F(RoomServices, EachCallbackUpdatesTheStateThenPostsThenCallsTheView) {
  struct Case {
    const char* what;
    std::function<void()> call;
    QStringList journal;  // posts, view calls and hand-overs, in order
    QStringList posted;   // the notifications with their dictionaries
    // Left null where the row has no state to check; the loop then skips it.
    std::function<bool()> stateAfter;
  };
  QVMeetingDelegate* c = coordinator();
  QVMeetingManager* m = manager();
  // The send rate 4294967295 is the largest unsigned 32-bit value and would turn negative if it
  // passed through a signed one. The text " 12 " must keep its spaces. The video limit is bounded:
  // 9 stays 9, 40 becomes 16, and 0 or -3 gives 4. A save without a key, a text save without a
  // value, and an upgrade with a null or empty link post nothing at all.
  const std::vector<Case> cases = {
      {"phone service",
       [&] { c->phoneServiceStatus(m, true); },
       {"post broadcastManager:PhoneServiceStatus:"},
       {"broadcastManager:PhoneServiceStatus: {}"},
       [&] { return center()->myPhoneServiceAvailable(); }},
      {"network level",
       [&] { c->networkStatus(m, 3); },
       {"vc networkStatus 3", "post broadcastManager:networkStatus:"},
       {"broadcastManager:networkStatus: {level=3}"},
       [&] { return center()->networkStatus() == 3; }},
      {"rates, unsigned",
       [&] { c->bytesSend(m, 4294967295u, 2048); },
       {"vc bytesSend 4294967295 2048", "post broadcastManager:bytesSend:bytesRecv:"},
       {"broadcastManager:bytesSend:bytesRecv: {bpsRecv=2048, bpsSend=4294967295}"},
       [&] { return center()->lastBytesBpsSend() == 4294967295u && center()->lastBytesBpsRecv() == 2048; }},
      {"string save",
       [&] { c->saveSettingsInfoKey(m, QStringLiteral("site.id"), QStringLiteral(" 12 ")); },
       {"post broadcastManager:saveSettingsInfoKey:strValue:"},
       {"broadcastManager:saveSettingsInfoKey:strValue: {key=site.id, value= 12 }"},
       nullptr},
      {"string save without a value", [&] { c->saveSettingsInfoKey(m, QStringLiteral("site.id"), QString()); }, {}, {},
       nullptr},
      {"string save without a key", [&] { c->saveSettingsInfoKey(m, QString(), QStringLiteral("v")); }, {}, {}, nullptr},
      {"number save",
       [&] { c->saveSettingsInfoKey(m, QStringLiteral("k"), -5); },
       {"post broadcastManager:saveSettingsInfoKey:numberValue:"},
       {"broadcastManager:saveSettingsInfoKey:numberValue: {key=k, value=-5}"},
       nullptr},
      {"number save without a key", [&] { c->saveSettingsInfoKey(m, QString(), 1); }, {}, {}, nullptr},
      {"the meeting's limit of videos",
       [&] { c->saveSettingsInfoKey(m, QStringLiteral("max.video.count"), 9); },
       {"post broadcastManager:saveSettingsInfoKey:numberValue:"},
       {"broadcastManager:saveSettingsInfoKey:numberValue: {key=max.video.count, value=9}"},
       [&] { return center()->videoMaxCount() == 9; }},
      {"a limit beyond the tiles shown",
       [&] { c->saveSettingsInfoKey(m, QStringLiteral("max.video.count"), 40); },
       {"post broadcastManager:saveSettingsInfoKey:numberValue:"},
       {"broadcastManager:saveSettingsInfoKey:numberValue: {key=max.video.count, value=40}"},
       [&] { return center()->videoMaxCount() == 16; }},
      {"a limit of none, which names no count",
       [&] {
         // Setting 9 first shows that 0 brings the count back to 4 instead of leaving the last
         // limit in place. Both saves are still posted with the values as received.
         c->saveSettingsInfoKey(m, QStringLiteral("max.video.count"), 9);
         c->saveSettingsInfoKey(m, QStringLiteral("max.video.count"), 0);
       },
       {"post broadcastManager:saveSettingsInfoKey:numberValue:", "post broadcastManager:saveSettingsInfoKey:numberValue:"},
       {"broadcastManager:saveSettingsInfoKey:numberValue: {key=max.video.count, value=9}",
        "broadcastManager:saveSettingsInfoKey:numberValue: {key=max.video.count, value=0}"},
       [&] { return center()->videoMaxCount() == 4; }},
      {"a limit below one",
       [&] { c->saveSettingsInfoKey(m, QStringLiteral("max.video.count"), -3); },
       {"post broadcastManager:saveSettingsInfoKey:numberValue:"},
       {"broadcastManager:saveSettingsInfoKey:numberValue: {key=max.video.count, value=-3}"},
       [&] { return center()->videoMaxCount() == 4; }},
      {"upgrade",
       [&] { c->upgradedAppDownLoadUrl(m, QStringLiteral("https://dl.example/p.pkg")); },
       {"post broadcastManager:upgradedAppDownLoadUrl:", "hand over https://dl.example/p.pkg"},
       {"broadcastManager:upgradedAppDownLoadUrl: {urlString=https://dl.example/p.pkg}"},
       nullptr},
      {"upgrade without a link", [&] { c->upgradedAppDownLoadUrl(m, QString()); }, {}, {}, nullptr},
      {"upgrade with an empty link", [&] { c->upgradedAppDownLoadUrl(m, QStringLiteral("")); }, {}, {}, nullptr},
      {"lottery",
       [&] { c->lotteryType(m, 2, QStringLiteral("Ann,Bo")); },
       {"post broadcastManager:lotteryType:userNames:"},
       {"broadcastManager:lotteryType:userNames: {type=2, usernames=Ann,Bo}"},
       nullptr},
      {"accepted, nothing done",
       [&] {
         // Six calls share one row, since the expectation is the same for all of them: no view
         // call, no hand-over and no post.
         c->broadcastMessage(m, QStringLiteral("hi"));
         c->checkinRequestCountingDownFrom(m, 30);
         c->checkinRequestResponsedUser(m, 8);
         c->didPushUserList2WebChange(m, true);
         c->didPushUserQuantity2WebChange(m, true);
         c->querySettingsInfoKey(m, QStringLiteral("app.platform"), 1);
       },
       {},
       {},
       nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Only the records are cleared between rows. The state in the center carries over, so a row
    // that checks state has to set it itself.
    journal.clear();
    notifications.lines.clear();
    test.call();
    // The callbacks put their visible work off to a later turn; a post or view call made inside
    // the call would fail here.
    EXPECT_EQ(journal, QStringList());  // nothing inline
    drain();
    // The whole list is compared, so order counts: the network row wants the view call before the
    // post, the upgrade row the post before the hand-over.
    EXPECT_EQ(journal, test.journal);
    EXPECT_EQ(notifications.lines, test.posted);
    if (test.stateAfter) {
      EXPECT_TRUE(test.stateAfter());
    }
  }
}

TEST_F(RoomServices, ObserversOfTheRatesFindTheStateUpdated) {
  QString seen;
  // The hook reads the center while the post is being delivered. If the rates were stored after
  // the post, it would see the earlier values and not "10 20".
  notifications.onPost = [&](const platform::Notification&) {
    seen = QStringLiteral("%1 %2").arg(center()->lastBytesBpsSend()).arg(center()->lastBytesBpsRecv());
  };
  coordinator()->bytesSend(manager(), 10, 20);
  drain();
  EXPECT_EQ(seen, QStringLiteral("10 20"));
}

TEST_F(RoomServices, WithoutAMeetingWindowTheLevelIsStillRecordedAndPosted) {
  // A null factory under this key leaves the coordinator without a meeting window, so the view
  // calls drop out while the state and both posts remain.
  coordinator()->registerWindowControllerFactory(QStringLiteral("MyMeetingWindowControllerKey"), nullptr);
  coordinator()->networkStatus(manager(), 5);
  coordinator()->bytesSend(manager(), 1, 2);
  drain();
  EXPECT_EQ(viewCalls(), QStringList());
  EXPECT_EQ(notifications.names(),
            (QStringList{"broadcastManager:networkStatus:", "broadcastManager:bytesSend:bytesRecv:"}));
  EXPECT_EQ(center()->networkStatus(), 5);
}

// The text function is static and needs no coordinator, so this is a plain test without the
// fixture.
TEST(CallProgress, TextsByStatusAndReason) {
  struct Case {
    int32_t reason;
    int32_t status;
    const char* error;
  };
  // Status 3 wins over the reason: 4 and -1 both give the waiting text. Otherwise the reason
  // decides: 1, 2 and 3 share the not-connected text, 4, 7 and 8 have their own, and 9 puts its
  // number into the message. Reasons 5, 6, 10 and -1 all end in the unknown-error text.
  const Case cases[] = {
      {4, 3, "电话连接中，请等待。。。"},      {-1, 3, "电话连接中，请等待。。。"},
      {0, 0, "呼叫失败，请重试"},              {1, 2, "电话未接通，请稍后重试"},
      {2, 1, "电话未接通，请稍后重试"},        {3, 4, "电话未接通，请稍后重试"},
      {4, 0, "参会人电话占线，请重试"},        {5, 0, "呼叫失败(未知错误)，请重试"},
      {6, 0, "呼叫失败(未知错误)，请重试"},    {7, 0, "会议人数已满，请联系管理员"},
      {8, 0, "会议室已锁定，请联系主持人"},    {9, 0, "呼叫失败(9)，请重试"},
      {10, 0, "呼叫失败(未知错误)，请重试"},   {-1, 0, "呼叫失败(未知错误)，请重试"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QVMeetingDelegate::phoneCallingErrorMessage(c.reason, c.status), QString::fromUtf8(c.error))
        << c.reason << " " << c.status;
  }
}

// Status 3 is posted under the waiting name and status 0 under the status name. The two messages
// are worked out separately: for reason -1 with status 0, the error message says unknown error
// while the status message says not connected.
TEST_F(RoomServices, CallProgressNamesAndKeys) {
  coordinator()->OnRoomPhoneCallingStatus(manager(), QStringLiteral("13800000000"), 4, 3);
  coordinator()->OnRoomPhoneCallingStatus(manager(), QStringLiteral("13800000000"), -1, 0);
  drain();
  EXPECT_EQ(notifications.lines,
            (QStringList{"notification.callmyphone.calling.event.wait {errorMessage=电话连接中，请等待。。。, "
                         "errorReason=4, errorStatus=3, phoneNumber=13800000000, "
                         "statusMessage=电话连接中，请等待。。。}",
                         "notification.callmyphone.calling.event.status {errorMessage=呼叫失败(未知错误)，请重试, "
                         "errorReason=-1, errorStatus=0, phoneNumber=13800000000, "
                         "statusMessage=电话未接通，请稍后重试}"}));
}

// The first query is answered from the stored value, "linux", and only afterwards does the
// coordinator's block store "mac", which the second query then returns. Another key keeps its
// value, and none of the queries posts a notification.
TEST_F(RoomServices, TheEngineIsAnsweredMacAfterItsFirstPlatformQuery) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(QStringLiteral("linux"), QStringLiteral("app.platform"));
  defaults.setObject(QStringLiteral("kept"), QStringLiteral("app.other"));
  // Asks through the engine's event sink, as a real query would come in. The sink writes into a
  // local string held by reference, so the advance has to run the query before this returns; it
  // also gives the coordinator's block its turn.
  auto ask = [&](const std::string& key) {
    std::string answer;
    engine.postRoom([&](IRoomEvent& sink) { sink.OnSettingQuery(key, answer); });
    advance(20);
    return answer;
  };
  EXPECT_EQ(ask("app.platform"), "linux");  // answered before the coordinator's block runs
  EXPECT_EQ(defaults.stringForKey(QStringLiteral("app.platform")), QStringLiteral("mac"));
  EXPECT_EQ(ask("app.platform"), "mac");
  // The answer is not needed here; the query is made only to show that it leaves the stored value
  // alone.
  ask("app.other");
  EXPECT_EQ(defaults.stringForKey(QStringLiteral("app.other")), QStringLiteral("kept"));
  EXPECT_EQ(notifications.lines, QStringList());
  // The standard defaults are shared beyond this fixture, so both keys are taken out again. The
  // checks above do not stop the test when they fail, so this runs in that case too.
  defaults.removeObjectForKey(QStringLiteral("app.platform"));
  defaults.removeObjectForKey(QStringLiteral("app.other"));
}

// User 8 has to be in the room before raising a hand, and the records of the arrival are cleared
// first. The notice must come before the post, so an observer of the post finds the notice already
// called.
TEST_F(RoomServices, HandUpCallsTheNoticeBeforePostingAndHandDownPostsNothing) {
  joinAs(5);
  arrive(user(8, QStringLiteral("Bo")));
  journal.clear();
  notifications.lines.clear();
  coordinator()->handUpUser(manager(), 8, QStringLiteral("x"));
  drain();
  // The pattern keeps just the notice and the hand-up post, so other journal entries between them
  // do not matter.
  EXPECT_EQ(journal.filter(QRegularExpression(QStringLiteral("^(hand notice|post broadcastManager:handUp)"))),
            (QStringList{"hand notice", "post broadcastManager:handUpUser:extraData:"}));
  journal.clear();
  notifications.lines.clear();
  coordinator()->handDownUser(manager(), 8);
  drain();
  // Lowering the hand must bring neither a second notice nor another hand-up post.
  EXPECT_EQ(journal.filter(QStringLiteral("hand notice")), QStringList());
  EXPECT_EQ(notifications.of(QStringLiteral("broadcastManager:handUpUser:extraData:")), QStringList());
}

}  // namespace
}  // namespace meeting_test
