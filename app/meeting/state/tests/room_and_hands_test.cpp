// The room keys' reactions, the recording status, and raised hands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/meeting/state/tests/meeting_fixture.h"

namespace meeting_test {
namespace {

class RoomKeys : public MeetingTest {
 protected:
  void meAs(int64_t role) {
    center()->cleanAllSessivoInfoWhenLeaveSelf();
    joinAs(5);
    arrive(user(5, QStringLiteral("Me"), role, kHasMic | kMicOpen));
    fake().clearCalls();
    journal.clear();
  }
  // Delivers a key as the coordinator does and answers the banners it queued.
  QStringList deliver(const char* key, int64_t value) {
    journal.clear();
    coordinator()->didReceiveBroadcastInfoKey(manager(), QString::fromLatin1(key), value);
    drain();
    return journal.filter(QStringLiteral("banner"));
  }
};

TEST_F(RoomKeys, ChatSwitchesNewAndRepeated) {
  meAs(0);
  EXPECT_EQ(deliver("room.enable.public.chat", 1), QStringList());
  EXPECT_EQ(deliver("room.enable.public.chat", 0), QStringList{"banner 主持人已禁止群聊"});
  EXPECT_EQ(deliver("room.enable.public.chat", 1), QStringList{"banner 主持人已启用群聊"});
  EXPECT_EQ(deliver("room.enable.private.chat", 0), QStringList{"banner 主持人已禁止私聊"});
  EXPECT_EQ(deliver("room.enable.private.chat", 2), QStringList{"banner 主持人已启用私聊"});
  EXPECT_EQ(center()->broadcastKeyValues().value(QStringLiteral("room.enable.private.chat")), QStringLiteral("2"));
}

TEST_F(RoomKeys, TheLockForHostsAndAttendees) {
  meAs(0);
  EXPECT_EQ(deliver("room.lock", 1), QStringList());
  EXPECT_EQ(center()->broadcastLocked(), 1);
  meAs(1);
  EXPECT_EQ(deliver("room.lock", 1), QStringList{"banner 主持人已打开会议锁定"});
  EXPECT_EQ(deliver("room.lock", 0), QStringList{"banner 主持人已关闭会议锁定"});
  // Entered with the host code: only the key's first delivery.
  meAs(0);
  center()->loginInfoDictionary().insert(QStringLiteral("hPcode"), QStringLiteral("777"));
  credentials->setSecret(QStringLiteral("testLoginPassword"), QStringLiteral("777"));
  EXPECT_EQ(deliver("room.lock", 1), QStringList{"banner 主持人已打开会议锁定"});
  EXPECT_EQ(deliver("room.lock", 0), QStringList());
}

TEST_F(RoomKeys, MuteAllForAttendeeLecturerAndHost) {
  struct Case {
    int64_t role;
    int64_t value;
    const char* banner;
    std::vector<std::string> commands;
  };
  const std::vector<Case> first = {
      {0, 0, "", {}},
      // The notice names the hosts and presenters it spares.
      {0, 1, "banner 主持人已打开全体静音", {"RoomCloseUserAudio(5)"}},
      {2, 1, "banner 主持人已打开全体静音，Me仍可发言", {}},
      {1, 1, "banner 主持人已打开全体静音，Me仍可发言", {"RoomCloseUserAudio(7)"}},  // the host closes the others
      {3, 1, "banner 主持人已打开全体静音，Me、Pia仍可发言", {"RoomCloseUserAudio(7)"}},
  };
  for (const Case& c : first) {
    SCOPED_TRACE(testing::Message() << "role " << c.role << " value " << c.value);
    meAs(c.role);
    arrive(user(7, QStringLiteral("Ann"), 0, kHasMic | kMicOpen));
    if (c.role == 3) arrive(user(8, QStringLiteral("Pia"), 2));
    fake().clearCalls();
    const QStringList banners = deliver("mute.all", c.value);
    EXPECT_EQ(banners, c.banner[0] ? QStringList{c.banner} : QStringList());
    EXPECT_EQ(commands({"RoomCloseUserAudio", "RoomOpenUserAudio"}), c.commands);
    EXPECT_EQ(center()->isAllMuteState(), c.value != 0);
  }
  // Lifted later: the banner, and no microphone is opened.
  meAs(0);
  deliver("mute.all", 1);
  fake().clearCalls();
  EXPECT_EQ(deliver("mute.all", 0), QStringList{"banner 主持人已关闭全体静音"});
  EXPECT_EQ(commands({"RoomCloseUserAudio", "RoomOpenUserAudio"}), std::vector<std::string>());
  EXPECT_FALSE(center()->checkIsUIAppDelegateIsNotAllMuteState(QVariant()) == false);
}

TEST_F(RoomKeys, MuteAllClosesTheLocalLineToo) {
  meAs(0);
  arrive(user(900, QStringLiteral("line"), 0, kMicOpen, 12));
  center()->getUserSessionByID(5)->setUserPhoneID(900);
  fake().clearCalls();
  deliver("mute.all", 1);
  EXPECT_EQ(commands({"RoomCloseUserAudio"}), (std::vector<std::string>{"RoomCloseUserAudio(5)", "RoomCloseUserAudio(900)"}));
}

TEST_F(RoomKeys, HandDownKeysAndKeysWithoutReaction) {
  meAs(0);
  deliver("handdown.userid", 5);
  deliver("handdown.userid", 5);
  deliver("handdown.userid", 6);
  EXPECT_EQ(commands({"RoomHanddown"}), (std::vector<std::string>{"RoomHanddown(0)", "RoomHanddown(0)"}));
  fake().clearCalls();
  for (const char* key : {"KEY_TOP_", "room.transfer.host"}) {
    EXPECT_EQ(deliver(key, 9), QStringList());
    EXPECT_EQ(center()->broadcastKeyValues().value(QString::fromLatin1(key)), QStringLiteral("9"));
  }
  EXPECT_EQ(commands(), std::vector<std::string>());
}

TEST_F(RoomKeys, RecordingStatusCodes) {
  struct Step {
    int64_t code;
    int64_t recording;
  };
  // The coordinator stores the code, then the state derives the two bits from it.
  for (const Step& s : {Step{1, 1}, Step{3, 2}, Step{1, 1}, Step{2, 0}, Step{7, 7}}) {
    coordinator()->didSetRecordingStatus(manager(), s.code);
    drain();
    EXPECT_EQ(center()->recordingStatus(), s.recording) << s.code;
  }
}

// ---- Keys the host mirrors from the engine -------------------------------------------------------

// The two keys a host repeats from the engine, each with the engine's word and a forged value.
struct MirroredKey {
  const char* key;
  std::function<void(QVMeetingDelegate*, QVMeetingManager*)> engineSays;  // the engine's report
  int64_t truth;                                                            // the value it gives
  int64_t forged;
  const char* banner;  // the host's banner of the truth, "" when none
};

std::vector<MirroredKey> mirroredKeys() {
  return {
      {"room.recording", [](QVMeetingDelegate* c, QVMeetingManager* m) { c->didSetRecordingStatus(m, 1); }, 1, 2, ""},
      {"room.recording", [](QVMeetingDelegate* c, QVMeetingManager* m) { c->didSetRecordingStatus(m, 2); }, 2, 1, ""},
      {"room.lock", [](QVMeetingDelegate* c, QVMeetingManager* m) { c->didSetLocked(m, true); }, 1, 0,
       "banner 主持人已打开会议锁定"},
  };
}

// Another's value of a key the host heard from the engine is written back at once, and the host's
// client keeps its own: no mark, lock state or banner follows the forged value.
TEST_F(RoomKeys, AHostWritesTheEnginesValueBackOverAnothers) {
  for (const MirroredKey& k : mirroredKeys()) {
    SCOPED_TRACE(testing::Message() << k.key << " " << k.truth);
    meAs(1);
    k.engineSays(coordinator(), manager());
    drain();
    const std::string write = std::string("RoomSetData(") + k.key + ", " + std::to_string(k.truth) + ")";
    EXPECT_EQ(commands({"RoomSetData"}), std::vector<std::string>{write});  // the host's repeat
    const int64_t recording = center()->recordingStatus();
    fake().clearCalls();
    EXPECT_EQ(deliver(k.key, k.truth), k.banner[0] ? QStringList{k.banner} : QStringList());  // its echo
    EXPECT_EQ(commands({"RoomSetData"}), std::vector<std::string>());
    EXPECT_EQ(deliver(k.key, k.forged), QStringList());
    EXPECT_EQ(commands({"RoomSetData"}), std::vector<std::string>{write});
    EXPECT_EQ(center()->broadcastKeyValues().value(QString::fromLatin1(k.key)), QString::number(k.truth));
    EXPECT_EQ(center()->recordingStatus(), recording);
    EXPECT_EQ(center()->broadcastLocked(), k.key == std::string("room.lock") ? 1 : 0);
    // The write-back's echo (and a second host's): the value held, nothing new.
    fake().clearCalls();
    EXPECT_EQ(deliver(k.key, k.truth), QStringList());
    EXPECT_EQ(deliver(k.key, k.truth), QStringList());
    EXPECT_EQ(commands({"RoomSetData"}), std::vector<std::string>());
  }
}

// Only a host that heard the engine since its join owns the key: not an attendee, not a host that
// came after the engine spoke (it takes the key as a joiner does), not one whose role went, and
// not one that joined again, whose last word is stale.
TEST_F(RoomKeys, NoWriteBackFromAnAttendeeALateHostAFormerHostOrARejoinedOne) {
  enum class Who { kAttendee, kFormerHost, kRejoinedHost };
  for (const MirroredKey& k : mirroredKeys()) {
    for (Who who : {Who::kAttendee, Who::kFormerHost, Who::kRejoinedHost}) {
      SCOPED_TRACE(testing::Message() << k.key << " " << k.truth << " case " << static_cast<int>(who));
      meAs(who == Who::kAttendee ? 0 : 1);
      k.engineSays(coordinator(), manager());
      drain();
      if (who == Who::kFormerHost) {
        coordinator()->didUpdateUserInfo(manager(), user(5, QStringLiteral("Me"), 0, kHasMic | kMicOpen), 0);
        drain();
      }
      if (who == Who::kRejoinedHost) joinAs(5);
      fake().clearCalls();
      deliver(k.key, k.forged);
      EXPECT_EQ(commands({"RoomSetData"}), std::vector<std::string>());
    }
    SCOPED_TRACE(testing::Message() << k.key << " late host");
    meAs(1);
    deliver(k.key, k.forged);
    EXPECT_EQ(commands({"RoomSetData"}), std::vector<std::string>());
  }
}

// Two hosts that heard the same engine: one's change reaches the other as a key before the
// engine's report does. The other writes its old value once, then the new one; every later
// delivery of either value ends in the new one, and the new one's deliveries write nothing.
TEST_F(RoomKeys, TwoHostsAgreeAfterOnesChangeRacesTheEngine) {
  meAs(1);
  coordinator()->didSetRecordingStatus(manager(), 1);
  drain();
  fake().clearCalls();
  deliver("room.recording", 3);                          // the co-host paused; our engine has not said
  coordinator()->didSetRecordingStatus(manager(), 3);  // now it has: the host repeats it
  drain();
  for (int64_t late : {1, 3, 3}) deliver("room.recording", late);  // our write-back, then the 3s
  EXPECT_EQ(commands({"RoomSetData"}), (std::vector<std::string>{"RoomSetData(room.recording, 1)",
                                                                 "RoomSetData(room.recording, 3)",
                                                                 "RoomSetData(room.recording, 3)"}));
  fake().clearCalls();
  for (int i = 0; i < 3; ++i) deliver("room.recording", 3);
  EXPECT_EQ(commands({"RoomSetData"}), std::vector<std::string>());
  EXPECT_EQ(center()->recordingStatus(), 2);
}

// A joiner's mark follows the key; its own recorder (the host's controls, should it become host)
// only ever what the engine said.
TEST_F(RoomKeys, AJoinerNeverTakesTheKeyAsItsOwnRecorderState) {
  meAs(0);
  services.recorderView = true;
  deliver("room.recording", 1);
  EXPECT_EQ(center()->recordingStatus(), 1);
  EXPECT_EQ(center()->myRecorderStatus(), 0);
  journal.clear();
  arrive(user(5, QStringLiteral("Me"), 1, kHasMic | kMicOpen));  // its record again, now as host
  EXPECT_FALSE(journal.contains(QStringLiteral("show recorder")));
}

// ---- Raised hands ------------------------------------------------------------------------------

using Hands = RoomKeys;

TEST_F(Hands, TheLocalUsersHandUpAndDown) {
  meAs(0);
  coordinator()->handUpUser(manager(), 5, QStringLiteral("q"));
  drain();
  EXPECT_TRUE(center()->isMyUserIDIsHandUp());
  ASSERT_EQ(center()->activeHandUpUserList().size(), 1);
  EXPECT_EQ(journal, (QStringList{"hand item 您的举手状态已被打开，请等待主持人进行处理 (1)", "hand notice",
                                  "post broadcastManager:handUpUser:extraData:"}));
  journal.clear();
  coordinator()->handDownUser(manager(), 5);
  drain();
  EXPECT_FALSE(center()->isMyUserIDIsHandUp());
  EXPECT_TRUE(center()->activeHandUpUserList().isEmpty());
  EXPECT_EQ(journal, (QStringList{"hand popover 您的举手状态已被关闭 ef7993e7 1 3s", "post broadcastManager:handDownUser"}));
  // With the flag clear: nothing shown, the containers still cleaned.
  center()->handUpInfoDictionary().insert(QStringLiteral("5"), std::make_shared<QVHandUpInfo>());
  journal.clear();
  coordinator()->handDownUser(manager(), 5);
  drain();
  EXPECT_EQ(journal, QStringList());
  EXPECT_TRUE(center()->handUpInfoDictionary().isEmpty());
}

TEST_F(Hands, OrderByFirstRaiseAndTheLatestText) {
  meAs(1);
  coordinator()->handUpUser(manager(), 7, QStringLiteral("first"));
  drain();
  advance(1000);
  coordinator()->handUpUser(manager(), 8, QStringLiteral("other"));
  drain();
  advance(1000);
  coordinator()->handUpUser(manager(), 7, QStringLiteral("second"));
  drain();
  const QList<QVContactHandUpItemPtr>& list = center()->activeHandUpUserList();
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0]->userID, 7);
  EXPECT_EQ(list[1]->userID, 8);
  EXPECT_EQ(list[0]->userExtraData, QStringLiteral("second"));
  EXPECT_EQ(list[1]->userCallDate - list[0]->userCallDate, 1.0);
  const QVHandUpInfoPtr info = center()->handUpInfoDictionary().value(QStringLiteral("7"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->date - list[0]->userCallDate, 2.0);
  EXPECT_EQ(info->extraData, QStringLiteral("second"));
}

TEST_F(Hands, TheRepairFromARecordShowingTheHandLowered) {
  meAs(1);
  arrive(user(7, QStringLiteral("Ann"), 0, kHandUp));
  coordinator()->handUpUser(manager(), 7, QString());
  drain();
  EXPECT_TRUE(center()->isHasUserHandUpInCurrentUserList());
  // Leaving with the hand still raised: the entries stay.
  coordinator()->didLoseOtherUser(manager(), 7);
  drain();
  EXPECT_EQ(center()->activeHandUpUserList().size(), 1);
  EXPECT_FALSE(center()->isHasUserHandUpInCurrentUserList());
  // Back, with the hand lowered: the repair removes it and says so.
  notifications.lines.clear();
  arrive(user(7, QStringLiteral("Ann")));
  EXPECT_TRUE(center()->activeHandUpUserList().isEmpty());
  EXPECT_EQ(notifications.of(QStringLiteral("broadcastManager:handDownUser")),
            QStringList{"broadcastManager:handDownUser {userID=7}"});
  // An update lowering a hand repairs too; one raising it does not.
  coordinator()->handUpUser(manager(), 7, QString());
  drain();
  coordinator()->didUpdateUserInfo(manager(), user(7, QStringLiteral("Ann"), 0, kHandUp), 0);
  drain();
  EXPECT_EQ(center()->activeHandUpUserList().size(), 1);
  coordinator()->didUpdateUserInfo(manager(), user(7, QStringLiteral("Ann")), 0);
  drain();
  EXPECT_TRUE(center()->activeHandUpUserList().isEmpty());
  center()->activeUserList().insert(QStringLiteral("99"), QStringLiteral("99"));  // no session
  EXPECT_FALSE(center()->isHasUserHandUpInCurrentUserList());
}

}  // namespace
}  // namespace meeting_test
