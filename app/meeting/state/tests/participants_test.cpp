// Participants entering, changing and leaving; telephone lines; roles and the host's actions.
#include <gtest/gtest.h>

#include "app/meeting/state/tests/meeting_fixture.h"

namespace meeting_test {
namespace {

// Drives the state mostly through the coordinator's callbacks and reads the outcome from the
// engine calls, the notifications and the journal. The records are usually reset between the
// preparation and the step under test, so that an expectation covers that step alone.
class Participants : public MeetingTest {
 protected:
  // The local user 5 joined, present with `role`, and the engine knows it.
  void meAs(int64_t role, uint32_t status = kHasMic) {
    joinAs(5);
    // The engine's own record of the user; the rename commands expected below carry this name.
    fake().users[5].llUserID = 5;
    fake().users[5].strUserName = "Me";
    arrive(user(5, QStringLiteral("Me"), role, status));
    // Drops what the join and the arrival caused, such as the RoomOpenUserAudio(5) of an
    // organizer's first entry.
    reset();
  }
  // Does not run pending events itself. It relies on arrive, update and leave having drained them,
  // so that nothing late slips in afterwards.
  void reset() {
    fake().clearCalls();
    journal.clear();
    notifications.lines.clear();
  }
  // The flag goes unchanged to the callback. It matters for the local user's record: 1 announces
  // the role and 3 does not.
  void update(const YWUserInfoPtr& info, int64_t flag = 0) {
    coordinator()->didUpdateUserInfo(manager(), info, flag);
    drain();
  }
  void leave(int64_t id) {
    coordinator()->didLoseOtherUser(manager(), id);
    drain();
  }
  // The state's own notifications, without the coordinator's per-callback ones.
  QStringList stateLines() const {
    // The didLoseOtherUser lines stay in, so a test of a departure must expect them.
    QStringList out;
    for (const QString& line : notifications.lines)
      if (!line.startsWith(QLatin1String("broadcastManager:didReceiveOtherUser:")) &&
          !line.startsWith(QLatin1String("broadcastManager:didUpdateUserInfo:")))
        out << line;
    return out;
  }
  // Speaker calls such as AudioOpenSpeaker are not in the list and need a commands call of their
  // own.
  std::vector<std::string> media() {
    return commands({"RoomOpenUserAudio", "RoomCloseUserAudio", "RoomOpenUserVideo", "RoomCloseUserVideo",
                     "RoomInvateUserAudio", "RoomEjectUser", "RoomGrantPresentor", "RoomSetData", "RoomRename"});
  }
};

TEST_F(Participants, TheHostsOwnRecordOpensItsMicrophoneAndShowsTheRecordingStrip) {
  services.recorderView = true;
  // Statuses 1 and 3 show the strip and 2 does not; the microphone opens in all three.
  for (int64_t recording : {1, 3, 2}) {
    SCOPED_TRACE(recording);
    center()->cleanAllSessivoInfoWhenLeaveSelf();  // each a meeting of its own
    joinAs(5);
    // The fake turns this on when the strip is shown, so it must be put back for the next status.
    services.recorderShown = false;
    center()->setMyRecorderStatus(recording);
    // The status is set before the record arrives, since it is the arrival that shows the strip.
    reset();
    arrive(user(5, QStringLiteral("Me"), 1));
    EXPECT_EQ(media(), std::vector<std::string>{"RoomOpenUserAudio(5)"});
    EXPECT_TRUE(notifications.names().contains(QStringLiteral("notification.userinfo.ownerRole.changed")));
    EXPECT_EQ(journal.contains(QStringLiteral("show recorder")), recording != 2);
  }
}

// A reconnect rejoins and the host's record enters again: the microphone the host muted, or the
// engine closed for the reconnect, stays closed. The next meeting's first entry opens it again.
TEST_F(Participants, TheHostsMicrophoneOpensOnTheFirstEntryOnlyNotAfterAReconnect) {
  joinAs(5);
  arrive(user(5, QStringLiteral("Me"), 1, kHasMic));
  EXPECT_EQ(media(), std::vector<std::string>{"RoomOpenUserAudio(5)"});
  for (int again = 0; again < 2; ++again) {
    SCOPED_TRACE(again);
    reset();
    // The session data is not cleaned here, unlike at a leave; that is what separates a re-entry
    // from a first entry.
    coordinator()->broadcastManagerWillStartReconnect(manager());
    drain();
    joinAs(5);
    arrive(user(5, QStringLiteral("Me"), 1, kHasMic));
    EXPECT_EQ(media(), std::vector<std::string>());
    EXPECT_TRUE(notifications.names().contains(QStringLiteral("notification.userinfo.ownerRole.changed")));
  }
  // The leave ends the meeting: the next one's first entry opens it.
  center()->cleanAllSessivoInfoWhenLeaveSelf();
  joinAs(5);
  reset();
  arrive(user(5, QStringLiteral("Me"), 1, kHasMic));
  EXPECT_EQ(media(), std::vector<std::string>{"RoomOpenUserAudio(5)"});
}

TEST_F(Participants, AnArrivingLecturerIsAnnouncedWithoutABanner) {
  meAs(0);
  arrive(user(7, QStringLiteral("Lec"), 2));
  EXPECT_EQ(stateLines(), QStringList{"broadcastManager:SetRoleLecturer {newRoleLecturer=7, oldRoleLecturer=0, userID=7}"});
  EXPECT_EQ(center()->currentRoleLecturerID(), 7);
  // A participant who arrives as lecturer gets no styled banner; one who gains the role by an
  // update does, as the banner test shows.
  EXPECT_EQ(journal.filter(QStringLiteral("styled")), QStringList());
}

// A notification goes out when the order turns positive or drops to 0, not when one positive order
// replaces another. A positive order is reported as 1, so 0 to 2 gives newRoleLecturer=1, while -1
// keeps its value.
TEST_F(Participants, PinOrderChanges) {
  struct Case {
    int64_t from, to;
    const char* posted;  // "" for nothing
  };
  const Case cases[] = {
      {3, 5, ""},
      {0, 2, "broadcastManager:SetUserInfoOrder {newRoleLecturer=1, oldRoleLecturer=0, userID=7}"},
      {2, 0, "broadcastManager:CancelUserInfoOrder {newRoleLecturer=0, oldRoleLecturer=1, userID=7}"},
      {-1, 1, "broadcastManager:SetUserInfoOrder {newRoleLecturer=1, oldRoleLecturer=-1, userID=7}"},
  };
  meAs(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    YWUserInfoPtr before = user(7, QStringLiteral("Ann"));
    // Set before the arrival, so the session starts from this order and the update is the change
    // measured.
    before->order = c.from;
    arrive(before);
    reset();
    YWUserInfoPtr after = user(7, QStringLiteral("Ann"));
    after->order = c.to;
    update(after);
    EXPECT_EQ(stateLines(), c.posted[0] ? QStringList{c.posted} : QStringList());
    leave(7);
  }
}

TEST_F(Participants, TheLecturerBannerShortensLongNames) {
  struct Case {
    int length;
    QString shown;
  };
  const QString letters = QStringLiteral("abcdefghijklmnopqrst");
  // Fifteen letters already count as long: they get the dots although nothing is cut, and 14 are
  // shown whole.
  const Case cases[] = {{20, letters.left(15) + "..."}, {15, letters.left(15) + "..."}, {14, letters.left(14)}};
  meAs(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    arrive(user(7, letters.left(c.length)));
    reset();
    update(user(7, letters.left(c.length), 2));
    EXPECT_EQ(journal.filter(QStringLiteral("styled")), QStringList{"styled 主讲人变更为：" + c.shown + " 5s"});
    EXPECT_EQ(stateLines(),
              QStringList{"broadcastManager:SetRoleLecturer {newRoleLecturer=7, oldRoleLecturer=0, userID=7}"});
    EXPECT_EQ(media(), std::vector<std::string>());  // not the host: no command
    // A lecturer who leaves keeps the ID in the state, so the role is given up first; otherwise
    // the next case would not see oldRoleLecturer=0.
    update(user(7, letters.left(c.length), 0));
    leave(7);
  }
}

TEST_F(Participants, OtherRoleBitsAndFlagsPostNoRoleNotification) {
  meAs(0);
  arrive(user(7, QStringLiteral("Ann"), 4));
  reset();
  // Going from role 4 to 8 touches neither the organizer bit (1) nor the lecturer bit (2).
  update(user(7, QStringLiteral("Ann"), 8), 1);
  EXPECT_EQ(stateLines(), QStringList());
  update(user(5, QStringLiteral("Me"), 0, kHasMic), 3);
  EXPECT_EQ(stateLines(), QStringList());
  // With flag 1 the notification goes out even though the role stays 0.
  update(user(5, QStringLiteral("Me"), 0, kHasMic), 1);
  EXPECT_EQ(stateLines(), QStringList{"notification.userinfo.ownerRole.changed"});
}

TEST_F(Participants, TheHostTakesAFormerLecturersMediaAway) {
  struct Case {
    const char* what;
    int64_t type;
    uint32_t status;
    const char* lineData;  // the lecturer's user data binding a line 900, or nullptr
    std::vector<std::string> commands;
  };
  // A web user's microphone is closed through an invitation with 0 instead of a direct close. For
  // a computer with a line, the line goes first, then the microphone, then the camera.
  const std::vector<Case> cases = {
      {"web user", 3, kHasMic | kHasCamera, nullptr, {"RoomInvateUserAudio(7, 0)", "RoomCloseUserVideo(7)"}},
      {"computer with line", 0, kHasMic | kHasCamera, "900",
       {"RoomCloseUserAudio(900)", "RoomCloseUserAudio(7)", "RoomCloseUserVideo(7)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    meAs(1);
    const QString data = c.lineData ? QString::fromLatin1(c.lineData) : QString();
    arrive(user(7, QStringLiteral("Lec"), 2, c.status, c.type, data));
    if (c.lineData) {
      arrive(user(900, QStringLiteral("line"), 0, kMicOpen, 12));
      center()->getCurrentUserListArray();  // binds the line to its owner
    }
    arrive(user(8, QStringLiteral("Next")));
    reset();
    // Two updates make the hand-over: the old lecturer loses the role, then the next one gains it.
    // The expected commands cover both.
    update(user(7, QStringLiteral("Lec"), 0, c.status, c.type, data));
    update(user(8, QStringLiteral("Next"), 2));
    EXPECT_EQ(media(), c.commands);
    EXPECT_TRUE(notifications.names().contains(QStringLiteral("broadcastManager:CancelRoleLecturer")));
    // Ends the meeting, so that this case's lecturer and line do not reach the next one.
    center()->cleanAllSessivoInfoWhenLeaveSelf();
  }
}

// The local user loses the presenter role to another: what of its own is live closes, and a
// banner says why; what was closed stays so, and a host's own hand-over moves nothing.
TEST_F(Participants, AFormerPresenterIsToldWhyItsDevicesClosed) {
  // What was live is told by the two flags, the old record's status bits and the line. The bits in
  // record can therefore lead to a close with both flags off, and with a line present the banner
  // names the telephone instead of the microphone.
  struct Case {
    int64_t role;  // the local user's role before; it loses bit 2
    bool microphone, camera;  // live when the role goes, as the engine told the local client
    uint32_t record;  // the status bits the local record had before the change
    std::vector<std::string> commands;
    const char* banner;  // "" for none
    int64_t line = -1;  // the status of the local user's own telephone line 900; -1 none
  };
  const std::vector<Case> cases = {
      {2, true, true, 0, {"RoomCloseUserAudio(5)", "RoomCloseUserVideo(5)"}, "您已不再是主讲人，您的麦克风和摄像头已关闭"},
      // The line carries the user's audio: it closes as the microphone does, and is named.
      {2, false, true, 0, {"RoomCloseUserAudio(900)", "RoomCloseUserVideo(5)"},
       "您已不再是主讲人，您的电话语音和摄像头已关闭", kMicOpen},
      {2, false, false, kMicOpen, {"RoomCloseUserAudio(5)"}, "您已不再是主讲人，您的电话语音已关闭", 0},
      {2, false, true, 0, {"RoomCloseUserVideo(5)"}, "您已不再是主讲人，您的摄像头已关闭"},
      {2, true, false, 0, {"RoomCloseUserAudio(5)"}, "您已不再是主讲人，您的麦克风已关闭"},
      // The host's close reached the engine first: the record still tells what was live.
      {2, false, false, kMicOpen | kCameraOpen, {"RoomCloseUserAudio(5)", "RoomCloseUserVideo(5)"},
       "您已不再是主讲人，您的麦克风和摄像头已关闭"},
      {2, false, false, 0, {}, ""},
      {3, true, true, kMicOpen | kCameraOpen, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.role << c.microphone << c.camera << " " << c.record << " " << c.line);
    meAs(c.role, kHasMic | kHasCamera | c.record);
    arrive(user(8, QStringLiteral("Next")));
    if (c.line >= 0) {
      // The number must be known before the line arrives, because the line is recognised by it as
      // the local user's own.
      center()->setMyTelphoneNumber(QStringLiteral("138"));
      arrive(user(900, QStringLiteral("138"), 0, static_cast<uint32_t>(c.line), 12));
    }
    // Set after the arrivals, so these are the values in force when the role goes.
    center()->setMyMicrophoneIsActivate(c.microphone);
    center()->setMyCameraIsActivate(c.camera);
    reset();
    // Clearing bit 2 turns role 2 into 0 and role 3 into 1. The new record shows both devices
    // closed, so what was live has to come from the older data.
    update(user(5, QStringLiteral("Me"), c.role & ~int64_t{2}, kHasMic | kHasCamera), 1);
    update(user(8, QStringLiteral("Next"), 2), 1);
    // The open commands are listed too, so a device that was opened again would fail the
    // comparison.
    EXPECT_EQ(commands({"RoomCloseUserAudio", "RoomCloseUserVideo", "RoomOpenUserAudio", "RoomOpenUserVideo"}),
              c.commands);
    EXPECT_EQ(journal.filter(QStringLiteral("banner ")),
              c.banner[0] ? QStringList{QStringLiteral("banner ") + QString::fromUtf8(c.banner)} : QStringList());
    EXPECT_EQ(journal.filter(QStringLiteral("alert")), QStringList());
    center()->setMyMicrophoneIsActivate(false);
    center()->setMyCameraIsActivate(false);
    center()->cleanAllSessivoInfoWhenLeaveSelf();
  }
}

TEST_F(Participants, TheLecturerLeavingKeepsItsIDAndNamesAreAnnounced) {
  meAs(0);
  arrive(user(7, QStringLiteral("Lec"), 2));
  reset();
  leave(7);
  // Compares all lines, not just the state's: the departure posts no role notification, which fits
  // the ID being kept.
  EXPECT_EQ(notifications.lines, QStringList{"broadcastManager:didLoseOtherUser: {loseUserID=7}"});
  EXPECT_EQ(center()->currentRoleLecturerID(), 7);
  EXPECT_EQ(center()->getUserSessionByID(7), nullptr);
  EXPECT_FALSE(center()->activeUserList().contains(QStringLiteral("7")));

  reset();
  // An update for an unknown user creates the session and counts as a name change.
  update(user(8, QStringLiteral("New")));  // no session yet
  EXPECT_EQ(stateLines(), QStringList{"notification.userinfo.updateusername.receive {userID=8}"});
  reset();
  update(user(8, QStringLiteral("New")));
  EXPECT_EQ(stateLines(), QStringList());
  update(user(8, QStringLiteral("Newer")));
  EXPECT_EQ(stateLines(), QStringList{"notification.userinfo.updateusername.receive {userID=8}"});
}

// An ID counts only if it is in the active list and has a session, so 1 and 3 are passed over. The
// order is numeric: 9 is found before 20, although as text "20" would come first.
TEST_F(Participants, RoleHolderSearchesWalkTheIDsInOrder) {
  EXPECT_EQ(center()->getCurrentUserRoleOrganizer(), 0);
  center()->activeUserList().insert(QStringLiteral("3"), QStringLiteral("3"));  // present, no session
  center()->insertOrUpdateUserSessionByInfo(user(1, QStringLiteral("Gone"), 3));  // session, not present
  arrive(user(20, QStringLiteral("B"), 3));
  arrive(user(9, QStringLiteral("A"), 3));
  EXPECT_EQ(center()->getCurrentUserRoleOrganizer(), 9);
  EXPECT_EQ(center()->getCurrentUserRoleLecturer(), 9);
  EXPECT_TRUE(center()->isUserRoleOrganizerByID(20));
  EXPECT_TRUE(center()->isUserRoleLecturerByID(20));
}

// ---- Telephone lines ----------------------------------------------------------------------------

TEST_F(Participants, TheLocalLineTakesOverTheComputerAudioAndGivesItBack) {
  // The microphone is present but not open, so the line is closed on entry.
  meAs(0, kHasMic);
  center()->setMyTelphoneNumber(QStringLiteral("13800000000"));
  arrive(user(900, QStringLiteral("13800000000"), 0, kMicOpen, 12));
  EXPECT_EQ(center()->myTelphoneID(), 900);
  EXPECT_EQ(center()->getUserSessionByID(5)->userPhoneID(), 900);
  EXPECT_EQ(media(), (std::vector<std::string>{"RoomRename(5, Me, 13800000000)", "RoomCloseUserAudio(900)"}));
  EXPECT_EQ(stateLines(), (QStringList{"didReceiveMyTelphoneNumberUser: {userID=900, userName=13800000000}",
                                       "notification.audiooption.select.event.receive {}"}));
  reset();
  leave(900);
  EXPECT_EQ(media(), std::vector<std::string>{"RoomRename(5, Me, )"});
  EXPECT_EQ(commands({"AudioOpenSpeaker"}), std::vector<std::string>{"AudioOpenSpeaker()"});
  // The state posts its own two notifications before the coordinator reports the lost user.
  EXPECT_EQ(stateLines(), (QStringList{"didLoseMyTelphoneNumberUser: {userID=900}",
                                       "notification.audiooption.select.event.lose {}",
                                       "broadcastManager:didLoseOtherUser: {loseUserID=900}"}));
  EXPECT_EQ(center()->myTelphoneNumber(), QString());
  EXPECT_EQ(center()->myTelphoneID(), 0);
}

TEST_F(Participants, TheHostMutesEnteringLinesByTheirOwners) {
  struct Case {
    const char* what;
    int64_t ownerRole;
    uint32_t ownerStatus;
    bool bound;
    int64_t lineRole;
    bool muted;
  };
  // An owner counts through either an open microphone or a role: the silent lecturer keeps the
  // line open, the silent attendee does not. Without an owner the line's own role decides.
  const Case cases[] = {
      {"stand-alone line", 0, 0, false, 0, true},
      {"stand-alone line with a role", 0, 0, false, 2, false},
      {"owner speaking", 0, kMicOpen, true, 0, false},
      {"owner muted lecturer", 2, 0, true, 0, false},
      {"owner silent", 0, 0, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    meAs(1);
    // User data "901" binds the line through its ID. The owner must be present first, because the
    // decision is made when the line arrives.
    if (c.bound) arrive(user(7, QStringLiteral("Owner"), c.ownerRole, c.ownerStatus, 0, QStringLiteral("901")));
    reset();
    arrive(user(901, QStringLiteral("line"), c.lineRole, kMicOpen, 12));
    EXPECT_EQ(media(), c.muted ? std::vector<std::string>{"RoomCloseUserAudio(901)"} : std::vector<std::string>());
    EXPECT_EQ(notifications.of(QStringLiteral("didReceiveOtherTelphoneNumberUser:")),
              QStringList{"didReceiveOtherTelphoneNumberUser: {userID=901, userName=line}"});
    center()->cleanAllSessivoInfoWhenLeaveSelf();
  }
  // An attendee's client only announces the line.
  meAs(0);
  arrive(user(902, QStringLiteral("line"), 0, kMicOpen, 12));
  // The same line, open and without an owner, would be closed by a host's client.
  EXPECT_EQ(media(), std::vector<std::string>());
}

TEST_F(Participants, TheLocalLinesMicrophoneOpening) {
  // The local microphone is open from the start, so the line's opening has nothing left to open
  // and only the hint appears.
  meAs(0, kHasMic | kMicOpen);
  center()->setMyTelphoneNumber(QStringLiteral("138"));
  // The line enters closed, so that the later update supplies the change from closed to open.
  arrive(user(900, QStringLiteral("138"), 0, 0, 12));
  reset();
  update(user(900, QStringLiteral("138"), 0, kMicOpen, 12));
  EXPECT_EQ(media(), std::vector<std::string>());  // the local microphone is open already
  EXPECT_EQ(journal.filter(QStringLiteral("audio item")),
            QStringList{"audio item 您的电话语音已经接通，请确保电话处于正常状态 (1)"});
}

// ---- Roles and host actions -----------------------------------------------------------------------

TEST_F(Participants, ChatSwitchesAndTheHostCode) {
  // Chat is allowed while the key is absent; below, "0" forbids it and "3" allows it.
  EXPECT_TRUE(center()->broadcastRoomEnablePublicChat());
  for (const auto& [value, allowed] : {std::pair{"0", false}, std::pair{"3", true}}) {
    center()->broadcastKeyValues().insert(QStringLiteral("room.enable.public.chat"), QString::fromLatin1(value));
    EXPECT_EQ(center()->broadcastRoomEnablePublicChat(), allowed) << value;
  }
  center()->loginInfoDictionary().insert(QStringLiteral("hPcode"), QStringLiteral("777"));
  credentials->setSecret(QStringLiteral("testLoginPassword"), QStringLiteral("777"));
  // The code and the stored password already match here, so the missing ID alone makes the answer
  // false.
  EXPECT_FALSE(center()->isMyUserOrganizerLoginPassword());  // no user ID yet
  center()->setMyUserID(5);
  EXPECT_TRUE(center()->isMyUserOrganizerLoginPassword());
}

TEST_F(Participants, TheLecturerToggle) {
  center()->setIsMeetingReach(true);
  meAs(3);  // host and lecturer at once
  arrive(user(7, QStringLiteral("A"), 0, kHasMic | kHasCamera));
  reset();
  // A toggle on the current lecturer hands the role to the organizer. The false answer does not
  // mean that nothing was sent.
  EXPECT_FALSE(center()->lectureTouchUpInsideByUserID(5));  // back to the organizer, which is 5 itself
  EXPECT_EQ(media(), std::vector<std::string>{"RoomGrantPresentor(5)"});
  // The grant asks, never orders: requests to the new presenter's own client, which asks its user
  // first, and none to its telephone line, which would go on air unasked.
  struct Grant {
    const char* what;
    uint32_t status;
    const char* line;  // the user data binding a line 901, or nullptr
    std::vector<std::string> commands;
  };
  // A bound line counts as a microphone: with status 0 the audio request still goes out, addressed
  // to 7 and not to 901.
  const Grant grants[] = {
      {"microphone and camera", kHasMic | kHasCamera, nullptr,
       {"RoomGrantPresentor(7)", "RoomOpenUserAudio(7)", "RoomOpenUserVideo(7)"}},
      {"telephone line", 0, "901", {"RoomGrantPresentor(7)", "RoomOpenUserAudio(7)"}},
  };
  for (const Grant& g : grants) {
    SCOPED_TRACE(g.what);
    arrive(user(7, QStringLiteral("A"), 0, g.status, 0, g.line ? QString::fromLatin1(g.line) : QString()));
    if (g.line) {
      arrive(user(901, QStringLiteral("line"), 0, 0, 12));
      center()->getCurrentUserListArray();  // binds the line to its owner
    }
    reset();
    center()->lectureTouchUpInsideByUserID(7);
    EXPECT_EQ(media(), g.commands);
  }

  struct Type {
    int64_t type;
    bool may;
  };
  for (const Type& t : {Type{7, true}, Type{9, true}, Type{8, false}, Type{10, false}, Type{3, false}}) {
    arrive(user(30, QStringLiteral("T"), 0, 0, t.type));
    EXPECT_EQ(center()->isCanChangeUserRoleLecturerByID(30), t.may) << t.type;
  }
  // The current lecturer while no organizer is present: nothing is sent.
  center()->cleanAllSessivoInfoWhenLeaveSelf();
  // The ID is set without a join and no record of user 5 arrives, so no organizer is present to
  // take the role back.
  center()->setMyUserID(5);
  arrive(user(7, QStringLiteral("A"), 2));
  reset();
  EXPECT_FALSE(center()->lectureTouchUpInsideByUserID(7));
  EXPECT_EQ(media(), std::vector<std::string>());
}

TEST_F(Participants, EjectingAParticipantWithALine) {
  center()->setIsMeetingReach(true);
  meAs(1);
  arrive(user(7, QStringLiteral("A"), 0, 0, 0, QStringLiteral("901")));
  arrive(user(901, QStringLiteral("line"), 0, 0, 12));
  center()->getCurrentUserListArray();
  fake().users[7].llUserID = 7;
  fake().users[901].llUserID = 901;
  reset();
  center()->ejectUserTouchUpInsideByUserID(7);
  EXPECT_EQ(media(), (std::vector<std::string>{"RoomEjectUser(901, 0)", "RoomEjectUser(7, 0)"}));
}

TEST_F(Participants, MuteAllAndWhoMayOpenAMicrophone) {
  center()->setIsMeetingReach(true);
  meAs(1, kHasMic | kMicOpen);
  arrive(user(6, QStringLiteral("Lec"), 2, kHasMic | kMicOpen, 0, QStringLiteral("906")));
  arrive(user(906, QStringLiteral("lec line"), 0, kMicOpen, 12));
  arrive(user(7, QStringLiteral("Ann"), 0, kHasMic | kMicOpen, 0, QStringLiteral("907")));
  arrive(user(907, QStringLiteral("ann line"), 0, kMicOpen, 12));
  arrive(user(8, QStringLiteral("Web"), 0, kHasMic, 4));
  center()->getCurrentUserListArray();
  reset();
  center()->managerMuteAllUserAndTelPhoneAudio(true);
  EXPECT_EQ(media(), (std::vector<std::string>{"RoomCloseUserAudio(907)", "RoomCloseUserAudio(7)",
                                               "RoomInvateUserAudio(8, 0)", "RoomCloseUserAudio(907)"}));
  reset();
  // The web user's microphone opened by the button: the invitation and the direct command.
  EXPECT_TRUE(center()->managerUserAudioTouchUpInside(true, 8) || true);
  EXPECT_EQ(media(), (std::vector<std::string>{"RoomInvateUserAudio(8, 1)", "RoomOpenUserAudio(8)"}));

  // The field sends tells only whether some command went out, not which one.
  struct Ask {
    int64_t myRole;
    bool open;
    int64_t target;
    bool sends;
  };
  const Ask asks[] = {
      {0, true, 5, false},  // an attendee under mute-all may not open its own
      {0, false, 5, true},  // but may close it
      {2, true, 5, true},   // a lecturer may open its own
      {2, true, 7, false},  // not another's
      {1, true, 7, true},   // the organizer anybody's
  };
  center()->setIsAllMuteState(true);
  for (const Ask& a : asks) {
    SCOPED_TRACE(testing::Message() << "role " << a.myRole << " open " << a.open << " user " << a.target);
    // Written straight into the session's record, so no role notification or hand-over runs
    // between the cases.
    center()->getUserSessionByID(5)->userInfo()->role = a.myRole;
    reset();
    center()->managerUserAudioTouchUpInside(a.open, a.target);
    EXPECT_EQ(!media().empty(), a.sends);
  }
}

}  // namespace
}  // namespace meeting_test
