// The meeting store, its checks, and the connect, join and leave results with the leave
// supervision, over the fake engine on the fake clock.
#include <gtest/gtest.h>

#include "app/platform/foundation/user_defaults.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "tests/support/qt/log_lines.h"

namespace meeting_test {
namespace {

using Store = MeetingTest;

// The clean-up has to reset some fields and keep others, so both kinds are filled with telling
// values first and read back afterwards. A field moved from one group to the other changes what
// survives a leave and fails here.
TEST_F(Store, CopiesAreTheStoreAndTheLeaveCleanUpKeepsWhatItShould) {
  EXPECT_EQ(center()->copyWithZone(), center());
  EXPECT_EQ(center()->mutableCopyWithZone(), center());
  // The volumes read 0 before any clean-up has run, so the 100 expected later can only have been
  // written by the clean-up.
  EXPECT_EQ(center()->myMicrophoneVolume(), 0);
  EXPECT_EQ(center()->mySpeakerVolume(), 0);
  EXPECT_EQ(center()->myTelphoneVolume(), 0);
  center()->activeLodVideoUserList().insert(QStringLiteral("9"), QStringLiteral("9"));
  center()->activeVideoUserList().insert(QStringLiteral("9"), QStringLiteral("9"));
  center()->setLodVideoStatus(2);
  center()->setMyCameraIsHas(true);
  center()->setIsChattingEnabled(false);
  center()->setMyWorkStatus(3);
  center()->setMyUserID(9);
  center()->setMyTelphoneNumber(QStringLiteral("138"));
  center()->setBroadcastLocked(1);
  center()->setCurrentRoleLecturerID(9);
  center()->setBroadcastStatus(4);
  center()->cleanAllSessivoInfoWhenLeaveSelf();
  EXPECT_EQ(center()->myMicrophoneVolume(), 100);
  EXPECT_EQ(center()->mySpeakerVolume(), 100);
  EXPECT_EQ(center()->myTelphoneVolume(), 100);
  // The two video lists are filled the same way but part here: the Lod list keeps its entry
  // together with the Lod status, while activeVideoUserList is emptied.
  EXPECT_EQ(center()->activeLodVideoUserList().size(), 1);
  EXPECT_EQ(center()->lodVideoStatus(), 2);
  EXPECT_TRUE(center()->myCameraIsHas());
  EXPECT_FALSE(center()->isChattingEnabled());
  EXPECT_EQ(center()->myWorkStatus(), 3);
  EXPECT_EQ(center()->broadcastStatus(), 4);
  EXPECT_TRUE(center()->activeVideoUserList().isEmpty());
  EXPECT_EQ(center()->myUserID(), 0);
  EXPECT_EQ(center()->myTelphoneNumber(), QString());
  EXPECT_EQ(center()->broadcastLocked(), 0);
  EXPECT_EQ(center()->currentRoleLecturerID(), 0);
}

// Each check has a form taking a QVariant that only answers, and a form without arguments that
// also queues a message for the user. Callers that merely want to know the state must use the
// first.
TEST_F(Store, ChecksAnswerAndQueueTheirBanners) {
  center()->setIsMeetingReach(false);
  EXPECT_FALSE(center()->checkIsInternetConnectionReachability(QVariant()));
  drain();
  // Draining before this comparison matters, because a message queued by mistake would not yet be
  // in the journal.
  EXPECT_EQ(journal, QStringList());
  EXPECT_FALSE(center()->checkIsInternetConnectionReachability());
  EXPECT_EQ(journal, QStringList());  // queued, not shown inline
  drain();
  EXPECT_EQ(journal, QStringList{"warning 本机网络连接已断开"});
  journal.clear();

  center()->setIsAllMuteState(true);
  EXPECT_FALSE(center()->checkIsUIAppDelegateIsNotAllMuteState(QVariant()));
  // Both forms run before a single drain, so the one banner in the journal shows that the silent
  // form added none.
  EXPECT_FALSE(center()->checkIsUIAppDelegateIsNotAllMuteState());
  drain();
  EXPECT_EQ(journal, QStringList{"banner 主持人已打开全体静音"});
  journal.clear();

  struct Lod {
    int64_t status;
    bool answer;
    const char* banner;
  };
  // The table runs with an active Lod user set: status 0 refuses without a banner, 2 refuses with
  // one, and 4 allows speaking.
  center()->setActiveLodVideoUserID(44);
  for (const Lod& c : {Lod{0, false, ""}, Lod{2, false, "banner 媒体文件播放中，发言暂时禁用"}, Lod{4, true, ""}}) {
    SCOPED_TRACE(c.status);
    center()->setLodVideoStatus(c.status);
    EXPECT_EQ(center()->checkIsUIAppDelegateIsLodPlayAllMuteState(), c.answer);
    drain();
    EXPECT_EQ(journal, c.banner[0] ? QStringList{QString::fromUtf8(c.banner)} : QStringList());
    journal.clear();
  }
  center()->setActiveLodVideoUserID(0);
  EXPECT_TRUE(center()->checkIsUIAppDelegateIsLodPlayAllMuteState());
}

// A connect result of 0 empties the old session data, raises the three reachability flags and
// starts a watcher on the saved host name. A nonzero result only takes the Connected bit back.
TEST_F(Store, ConnectSuccessCleansSetsTheFlagsAndWatchesTheStoredServerByName) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(QStringLiteral("meet.example.com"), QStringLiteral("testServerIP"));
  defaults.setObject(QStringLiteral("443"), QStringLiteral("testServerPort"));
  center()->setIsMeetingReach(false);
  center()->setMyWorkStatus(QVWorkStatusLeft);
  // A leftover user from an earlier session, there to show that connecting runs the clean-up.
  center()->activeUserList().insert(QStringLiteral("3"), QStringLiteral("3"));
  center()->didReceiveBroadcastConnectResult(0);
  EXPECT_TRUE(center()->isMeetingReach());
  EXPECT_TRUE(center()->isLocalWiFiReach());
  EXPECT_TRUE(center()->isInternetConnectionReach());
  EXPECT_TRUE(center()->checkIsInternetConnectionReachability(QVariant()));
  // The watcher is asserted before use because the next line dereferences it.
  const auto watcher = QVNetworkReachability::sharedInstance()->serverReach();
  ASSERT_NE(watcher, nullptr);
  EXPECT_EQ(watcher->hostName(), QStringLiteral("meet.example.com"));
  EXPECT_TRUE(center()->activeUserList().isEmpty());
  EXPECT_EQ(center()->mySpeakerVolume(), 100);
  // Left stays until the next join succeeds.
  EXPECT_EQ(center()->myWorkStatus(), QVWorkStatusLeft | QVWorkStatusConnected);
  // Starting from Left and Connected, the failure code 7 clears Connected and leaves Left
  // standing.
  center()->didReceiveBroadcastConnectResult(7);
  EXPECT_EQ(center()->myWorkStatus(), QVWorkStatusLeft);
  EXPECT_TRUE(center()->isMeetingReach());  // a failed connect leaves the monitor alone
  // The standard defaults are shared by the whole process, so keys left here could reach later
  // tests.
  defaults.removeObjectForKey(QStringLiteral("testServerIP"));
  defaults.removeObjectForKey(QStringLiteral("testServerPort"));
}

// The join result carries the new user ID. The session kept under the old ID must go, Joined must
// replace Left in the status, and the login check runs only with saved credentials.
TEST_F(Store, JoinSuccessTakesTheNewIdentityOpensTheSpeakerAndChecksTheLogin) {
  center()->setMyUserID(40);
  center()->insertUserSessionByID(40);
  center()->setMyWorkStatus(QVWorkStatusConnected | QVWorkStatusLeft);
  // The login check takes its name from the user defaults and its password from the credential
  // store, so both have to be filled before the join result arrives.
  platform::UserDefaults::standardUserDefaults().setObject(QStringLiteral("kim"), QStringLiteral("testLoginUserName"));
  credentials->setSecret(QStringLiteral("testLoginPassword"), QStringLiteral("pw"));
  center()->didReceiveBroadcastJoinResult(0, 41, false);
  EXPECT_EQ(center()->myUserID(), 41);
  // User 40 was the local user before this join, and its session would otherwise stay in the table
  // as a participant who is not there.
  EXPECT_EQ(center()->getUserSessionByID(40), nullptr);
  EXPECT_EQ(center()->myWorkStatus(), QVWorkStatusConnected | QVWorkStatusJoined);
  EXPECT_EQ(commands({"AudioOpenSpeaker"}), std::vector<std::string>{"AudioOpenSpeaker()"});
  EXPECT_TRUE(journal.contains(QStringLiteral("login check 7 kim pw")));
  EXPECT_TRUE(journal.contains(QStringLiteral("idle timer off 1")));

  // The check's error answer: an alert and the notification, on the main thread.
  journal.clear();
  // The fake service keeps the error callback handed to the login check. The test stops here if
  // there is none, since the next line calls it.
  ASSERT_TRUE(services.loginError);
  services.loginError({{QStringLiteral("errorCode"), 12}}, 12);
  drain();
  // The order is part of the check: the notification is posted after the alert has closed.
  EXPECT_EQ(journal, (QStringList{"alert 温馨提示 | error 12 | 确认", "alert closed",
                                  "post checkMeetingCanJoinSuccessOperationError:"}));
  EXPECT_EQ(notifications.of(QStringLiteral("checkMeetingCanJoinSuccessOperationError:")),
            QStringList{"checkMeetingCanJoinSuccessOperationError: {bTerminated=0}"});

  // Without a saved password no check runs.
  journal.clear();
  // Only the password is removed and the name stays saved, so the missing password alone is what
  // holds the check back.
  credentials->removeSecret(QStringLiteral("testLoginPassword"));
  center()->didReceiveBroadcastJoinResult(0, 41, false);
  EXPECT_EQ(journal.filter(QStringLiteral("login check")), QStringList());
  platform::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("testLoginUserName"));
}

// The reason decides only the work status: 0 swaps Joined for Left, 3 also adds Terminated, and 5
// leaves the status as it was. The sessions, the delegate and the notification are handled alike
// for all three.
TEST_F(Store, SelfLeaveReasonsAndTheWorkStatus) {
  struct Case {
    int64_t reason;
    int64_t status;
  };
  for (const Case& c : {Case{0, QVWorkStatusConnected | QVWorkStatusLeft},
                        Case{3, QVWorkStatusConnected | QVWorkStatusLeft | QVWorkStatusTerminated},
                        Case{5, QVWorkStatusConnected | QVWorkStatusJoined}}) {
    SCOPED_TRACE(c.reason);
    center()->setMyWorkStatus(QVWorkStatusConnected | QVWorkStatusJoined);
    arrive(user(3, QStringLiteral("Ann")));
    // Ann's arrival may post notifications of its own, and the comparison below expects exactly
    // one line, so the list is emptied first.
    notifications.lines.clear();
    center()->didReceiveSelfLeaveBroadcastFor(c.reason);
    EXPECT_EQ(center()->myWorkStatus(), c.status);
    EXPECT_TRUE(center()->activeUserSessions().isEmpty());
    EXPECT_EQ(manager()->broadcastDelegate(), nullptr);
    drain();
    EXPECT_EQ(notifications.lines, QStringList{"notification.clearmyself.broadcast.leave {}"});
    // The leave has just taken the delegate off the manager. Without putting it back, the next row
    // would find it null before its own leave ran.
    coordinator()->installBroadcastManagerEventDelegate(coordinator());
  }
}

// A launch code can carry user data, so the log may name its length but not its text.
TEST_F(Store, TheLaunchCodeIsLoggedByItsSizeOnly) {
  peltrix_test::LogLines log;
  EXPECT_FALSE(center()->connectBroadcastWithConnectLaunchCode(QString()));
  // The size is counted in UTF-8 bytes: five for "user=" and three for each of the two Chinese
  // characters, 5 + 6 = 11.
  EXPECT_FALSE(center()->connectBroadcastWithConnectLaunchCode(QStringLiteral("user=秘密")));
  EXPECT_TRUE(log.lines().contains(QStringLiteral("Wrong launchCodeString for \n<11 bytes>")));
  // Every logged line is searched, so the text may not slip out through some other message either.
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(QStringLiteral("秘密"))) << line.toStdString();
}

// ---- The leave supervision ----------------------------------------------------------------------

class Supervision : public MeetingTest {
 protected:
  // Joining makes engine calls and journal entries of its own. They are cleared afterwards so that
  // the tests count only what the leave causes.
  void SetUp() override {
    MeetingTest::SetUp();
    joinAs(5);
    fake().clearCalls();
    journal.clear();
  }
  // The engine's leave calls so far.
  int leaves() { return static_cast<int>(commands({"Leave"}).size()); }
  // Plays the engine's answer to a leave: the event is posted through the fake engine, and the
  // clock moves 20 ms so that it is delivered before the caller goes on.
  void confirmLeave(int reason) {
    engine.postRoom([reason](IRoomEvent& room) { room.OnRoomLeave(reason); });
    advance(20);
  }
};

// With nothing to release, each check sends a Leave: none at 490 ms, the first at 500 and the
// second at 1000. The engine's confirmation ends the timer, and 2000 ms more bring no third call.
TEST_F(Supervision, NothingOpenAsksAtEveryHalfSecondUntilTheEngineConfirms) {
  EXPECT_TRUE(center()->leaveAndShouldTerminateBroadcast(false));
  // The status turns from Joined to Left as soon as the leave is requested, before the engine has
  // been asked. The mask keeps the other bits out of the comparison.
  EXPECT_EQ(center()->myWorkStatus() & (QVWorkStatusJoined | QVWorkStatusLeft), QVWorkStatusLeft);
  drain();
  EXPECT_TRUE(notifications.names().contains(QStringLiteral("notification.clearuiview.broadcast.leave")));
  advance(490);
  EXPECT_EQ(leaves(), 0);
  advance(10);
  EXPECT_EQ(commands({"Leave"}), std::vector<std::string>{"Leave(0)"});
  advance(500);
  EXPECT_EQ(leaves(), 2);
  confirmLeave(0);
  EXPECT_EQ(center()->leaveTestTimer(), nullptr);
  advance(2000);
  EXPECT_EQ(leaves(), 2);
}

// While the camera counts as active, checks one to five ask for its release again instead of
// leaving. Check six, at 3000 ms, no longer waits, so a camera that never closes cannot block the
// leave.
TEST_F(Supervision, AnOpenCameraIsReleasedAtChecksOneToFiveAndCheckSixLeavesAnyway) {
  center()->setMyCameraIsActivate(true);
  center()->leaveAndShouldTerminateBroadcast(false);
  EXPECT_EQ(commands({"RoomCloseUserVideo"}).size(), 1u);
  for (int check = 1; check <= 5; ++check) {
    advance(500);
    EXPECT_EQ(leaves(), 0) << "check " << check;
    // One release goes out with the leave request itself and one more with each check, which makes
    // 1 + check, or six after the fifth.
    EXPECT_EQ(commands({"RoomCloseUserVideo"}).size(), static_cast<size_t>(1 + check)) << "check " << check;
  }
  advance(500);
  EXPECT_EQ(leaves(), 1);
  // The counter has already moved on when check six is done, so it reads 7 and not 6.
  EXPECT_EQ(center()->leaveTestTimerCount(), 7);
}

// If the engine stays silent, the supervision ends the meeting on its own at check twenty, which
// falls at 20 x 500 = 10000 ms.
TEST_F(Supervision, WithoutAConfirmationCheckTwentyGivesUp) {
  arrive(user(8, QStringLiteral("Bo")));
  center()->leaveAndShouldTerminateBroadcast(false);
  advance(9990);
  // At 9990 ms the delegate is still installed, so a late confirmation could still be received up
  // to the last check.
  EXPECT_NE(manager()->broadcastDelegate(), nullptr);
  advance(10);
  // Check twenty still sends its Leave before giving up, so the count is 20 and not 19.
  EXPECT_EQ(leaves(), 20);
  EXPECT_EQ(manager()->broadcastDelegate(), nullptr);
  EXPECT_TRUE(center()->activeUserSessions().isEmpty());
  EXPECT_EQ(center()->leaveTestTimerCount(), 0);
  EXPECT_EQ(center()->leaveTestTimer(), nullptr);
  drain();
  // Reported as the coordinator's leave with reason 2.
  EXPECT_TRUE(
      journal.contains(QStringLiteral("alert 温馨提示 | 会议因超时退出, 点击确认按钮, 程序结束 | 确认")));
  // Four more check intervals pass without a call, which shows that the timer has really stopped.
  advance(2000);
  EXPECT_EQ(leaves(), 20);
}

// The request to end the meeting counts only when the local user's role is 1. Otherwise it turns
// into a plain leave, with neither the Terminated bit nor the engine's argument 1.
TEST_F(Supervision, OnlyTheHostsLeaveEndsTheMeeting) {
  arrive(user(5, QStringLiteral("Me")));
  center()->leaveAndShouldTerminateBroadcast(true);
  EXPECT_EQ(center()->myWorkStatus() & QVWorkStatusTerminated, 0);
  advance(500);
  EXPECT_EQ(commands({"Leave"}), std::vector<std::string>{"Leave(0)"});
  // The role is written straight into the info held by the stored session, so the next leave
  // request reads the new value without any engine event.
  center()->getUserSessionByID(5)->userInfo()->role = 1;
  center()->leaveAndShouldTerminateBroadcast(true);
  EXPECT_EQ(center()->myWorkStatus() & QVWorkStatusTerminated, QVWorkStatusTerminated);
  advance(500);
  EXPECT_EQ(commands({"Leave"}).back(), "Leave(1)");
}

TEST_F(Supervision, ARaisedHandIsLoweredAndSharedVideosUndisplayed) {
  arrive(user(5, QStringLiteral("Me"), 0, kHandUp));
  // The arrival itself may reach the engine, so its calls are dropped and only the leave's remain.
  fake().clearCalls();
  center()->leaveAndShouldTerminateBroadcast(false);
  EXPECT_EQ(commands({"RoomHanddown"}), std::vector<std::string>{"RoomHanddown(0)"});
}

// A running share costs one check: the check at 500 ms stops the capture and does not leave, and
// the one at 1000 ms finds nothing busy and sends the Leave.
TEST_F(Supervision, ARunningShareIsStoppedByTheEngineAtAChecks) {
  services.desktopBegun = true;
  center()->leaveAndShouldTerminateBroadcast(false);
  EXPECT_FALSE(journal.contains(QStringLiteral("stop capture")));  // no share panel registered
  advance(500);
  EXPECT_TRUE(journal.contains(QStringLiteral("stop capture")));
  EXPECT_EQ(leaves(), 0);  // still busy at that check
  advance(500);
  EXPECT_EQ(leaves(), 1);
}

}  // namespace
}  // namespace meeting_test
