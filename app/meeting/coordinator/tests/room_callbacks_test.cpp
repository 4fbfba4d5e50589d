// The room and participant callbacks: each one's notification keys, the host's lock echo, the
// recording banners for attendees only, and the login name applied when the local user appears.
#include <gtest/gtest.h>

#include "app/meeting/state/tests/meeting_fixture.h"

namespace meeting_test {
namespace {

// Fixture for the callbacks that report on the room and its participants. A test places the local
// user, calls the coordinator as the engine would, checks what changes at once, then drains and
// compares the posts, banners and engine commands that follow.
class RoomCallbacks : public MeetingTest {
 protected:
  // The local user 5 joined and present, host or attendee.
  void meAs(int64_t role) {
    joinAs(5);
    arrive(user(5, QStringLiteral("Me"), role));
    // Joining and arriving leave commands, journal entries and posts of their own. They are
    // dropped here, so a test's exact lists hold only what its own callbacks caused.
    fake().clearCalls();
    journal.clear();
    notifications.lines.clear();
  }
};

// Nine calls give seven posts: a null key and an empty key are both ignored. User 8 arrives, is
// updated and leaves within one drain, so the posts must keep the order of the calls.
TEST_F(RoomCallbacks, EachCallbackPostsItsKeys) {
  meAs(0);
  coordinator()->broadcastManagerWillStartReconnect(manager());
  coordinator()->didSetStatus(manager(), 12);
  coordinator()->didSetRecordingStatus(manager(), 4);
  coordinator()->didReceiveBroadcastInfoKey(manager(), QStringLiteral("KEY_TOP_"), 3);
  coordinator()->didReceiveBroadcastInfoKey(manager(), QString(), 3);
  coordinator()->didReceiveBroadcastInfoKey(manager(), QStringLiteral(""), 3);
  coordinator()->didReceiveOtherUser(manager(), user(8, QStringLiteral("Bo")));
  coordinator()->didUpdateUserInfo(manager(), user(8, QStringLiteral("Bo")), 1);
  coordinator()->didLoseOtherUser(manager(), 8);
  drain();
  EXPECT_EQ(notifications.lines,
            (QStringList{"broadcastManagerWillStartReconnect: {}",
                         "broadcastManager:didSetStatus: {status=12}",
                         "broadcastManager:didSetRecordingStatus: {status=4}",
                         "broadcastManager:didReceiveBroadcastInfoKey:value: {key=KEY_TOP_, value=3}",
                         "broadcastManager:didReceiveOtherUser: {newUserID=8}",
                         "broadcastManager:didUpdateUserInfo:updateFlag: {updateFlag=1, updateUserID=8}",
                         "broadcastManager:didLoseOtherUser: {loseUserID=8}"}));
  // The reconnect banner comes after its notification; status 4 shows none.
  EXPECT_EQ(journal.filter(QStringLiteral("banner")), QStringList{"banner 正在重新连接..."});
  // Only the journal holds posts and banners in one sequence; the notification list has posts
  // alone and could not show this order.
  EXPECT_LT(journal.indexOf(QStringLiteral("post broadcastManagerWillStartReconnect:")),
            journal.indexOf(QStringLiteral("banner 正在重新连接...")));
  EXPECT_EQ(center()->broadcastStatus(), 12);
  EXPECT_EQ(center()->getUserSessionByID(8), nullptr);
  // The value arrives as the number 3 and is kept as text.
  EXPECT_EQ(center()->broadcastKeyValues().value(QStringLiteral("KEY_TOP_")), QStringLiteral("3"));
  // Null and empty strings compare equal in Qt, so this one lookup covers both ignored keys.
  EXPECT_FALSE(center()->broadcastKeyValues().contains(QString()));
}

TEST_F(RoomCallbacks, TheHostRepeatsTheLockAttendeesSeeABanner) {
  meAs(1);
  coordinator()->didSetLocked(manager(), true);
  EXPECT_EQ(center()->broadcastLocked(), 1);  // at once, before the block
  drain();
  EXPECT_EQ(commands({"RoomSetData"}), std::vector<std::string>{"RoomSetData(room.lock, 1)"});
  EXPECT_EQ(journal.filter(QStringLiteral("banner")), QStringList());

  // The role is changed on the existing session instead of joining again, so the same room goes
  // from locked to unlocked. The journal is not cleared, and the last check finds both lock posts,
  // 1 then 0.
  center()->getUserSessionByID(5)->userInfo()->role = 0;
  fake().clearCalls();
  coordinator()->didSetLocked(manager(), false);
  drain();
  EXPECT_EQ(commands({"RoomSetData"}), std::vector<std::string>());
  EXPECT_EQ(journal.filter(QStringLiteral("banner")), QStringList{"banner 主持人已关闭会议锁定"});
  EXPECT_EQ(notifications.of(QStringLiteral("broadcastManager:didSetLocked:")),
            (QStringList{"broadcastManager:didSetLocked: {locked=1}", "broadcastManager:didSetLocked: {locked=0}"}));
}

TEST_F(RoomCallbacks, RecordingBannersForAttendeesTheStripForTheHost) {
  // Role 1 is the host and 0 an attendee. Statuses 1, 2 and 3 each have an attendee banner, while
  // 0 and 4 have none. For the host, status 3 with the strip hidden shows the recorder, and status
  // 1 with the strip already up shows nothing.
  struct Case {
    int64_t role;
    int64_t status;
    bool stripShown;
    const char* shows;  // the banner, "show recorder", or "" for nothing
  };
  const Case cases[] = {
      {0, 1, false, "banner 主持人已打开会议录制"}, {0, 3, false, "banner 主持人已暂停会议录制"},
      {0, 2, false, "banner 主持人已关闭会议录制"}, {0, 0, false, ""},
      {0, 4, false, ""},                          {1, 3, false, "show recorder"},
      {1, 1, true, ""},                           {1, 2, false, ""},
  };
  services.recorderView = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "role " << c.role << " status " << c.status);
    meAs(c.role);
    services.recorderShown = c.stripShown;
    coordinator()->didSetRecordingStatus(manager(), c.status);
    // Checked before the drain: the status is recorded inside the call, while the post and the
    // banner wait their turn.
    EXPECT_EQ(center()->myRecorderStatus(), c.status);
    drain();
    EXPECT_EQ(notifications.names(), QStringList{"broadcastManager:didSetRecordingStatus:"});
    QStringList shown = journal.filter(QStringLiteral("banner")) + journal.filter(QStringLiteral("show recorder"));
    // An empty text must become an empty list, since a list holding one empty string would not
    // equal it.
    EXPECT_EQ(shown, c.shows[0] ? QStringList{QString::fromUtf8(c.shows)} : QStringList());
  }
}

TEST_F(RoomCallbacks, TheLoginNameIsAppliedWhenTheLocalUserAppears) {
  // A rename is sent only if a non-empty pending name differs from the reported one. "Kim Lee"
  // against "Kim" renames user 5; "Kim" against "Kim" does not. The phone number is set in every
  // row but goes along only when the phone ID is not 0, as with 900.
  struct Case {
    const char* fixName;  // nullptr: none
    const char* reported;
    int64_t phoneID;
    std::vector<std::string> renames;
  };
  const std::vector<Case> cases = {
      {"Kim", "Kim", 0, {}},
      {nullptr, "Kim", 0, {}},
      {"", "Kim", 0, {}},
      {"Kim Lee", "Kim", 0, {"RoomRename(5, Kim Lee, )"}},
      {"Kim Lee", "Kim", 900, {"RoomRename(5, Kim Lee, 13800000000)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixName ? c.fixName : "(nil)");
    joinAs(5);
    center()->setMyTelphoneNumber(QStringLiteral("13800000000"));
    // The session is created before the user arrives, so the phone ID is already there when the
    // rename is put together.
    if (c.phoneID != 0) center()->insertUserSessionByID(5)->setUserPhoneID(c.phoneID);
    fake().users[5].llUserID = 5;  // the engine knows the user the name goes with
    center()->setFixUserName(c.fixName ? QString::fromUtf8(c.fixName) : QString());
    // Another participant leaves the pending name alone.
    arrive(user(6, QStringLiteral("Other")));
    EXPECT_EQ(center()->fixUserName(), c.fixName ? QString::fromUtf8(c.fixName) : QString());
    fake().clearCalls();
    arrive(user(5, QString::fromUtf8(c.reported)));
    EXPECT_EQ(commands({"RoomRename"}), c.renames);
    // The pending name is used up by the local user's arrival even when no rename was needed, so
    // it cannot be applied a second time.
    EXPECT_EQ(center()->fixUserName(), QString());
  }
}

}  // namespace
}  // namespace meeting_test
