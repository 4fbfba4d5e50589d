// The audio callbacks: the state recorded at once, before the queued post; the loudspeaker opened
// on a successful module start; the microphone notices (none with a telephone line); the level
// at the participant, or at the attendee who owns a telephone line.
#include <gtest/gtest.h>

#include "app/meeting/coordinator/tests/meeting_view_stand_in.h"

namespace meeting_test {
namespace {

using Audio = CallbackTest;

// Each row calls one callback and checks three moments: the state right after the call, no
// notification before the queue is drained, and the exact notification text after it. One
// coordinator and one state serve the whole table, so what a row sets is still there for the next.
TEST_F(Audio, EachCallbackRecordsAtOnceAndPostsLater) {
  struct Case {
    const char* what;
    std::function<void()> call;
    // Left null where a row has no state to check, as for the music stream.
    std::function<bool()> stateNow;  // true right after the call, before any block ran
    // Compared as a whole list: the empty one of the loudspeaker level demands that nothing is
    // posted, even after the drain.
    QStringList posted;
  };
  QVMeetingDelegate* c = coordinator();
  QVMeetingManager* m = manager();
  QVMeetingCenter* s = center();
  // Row order matters: "loudspeaker closed" follows "loudspeaker open", so its false is a real
  // change and not merely the starting value.
  const std::vector<Case> cases = {
      {"module failed", [&] { c->didReceiveAudioModuleInitResult(m, false); }, [&] { return !s->moduleInitAudio(); },
       {"broadcastManager:didReceiveAudioModuleInitResult: {result=0}"}},
      {"microphone present", [&] { c->isMicrophoneAvailable(m, true); }, [&] { return s->myMicrophoneIsHas(); },
       {"broadcastManager:isMicrophoneAvailable: {isAvailabel=1}"}},
      {"loudspeaker missing", [&] { c->isSpeakerAvailable(m, false); }, [&] { return !s->mySpeakerIsHas(); },
       {"broadcastManager:isSpeakerAvailable: {isAvailable=0}"}},
      {"loudspeaker open", [&] { c->broadcastManagerDidActivateSpeaker(m); }, [&] { return s->mySpeakerIsActivate(); },
       {"broadcastManagerDidActivateSpeaker: {isActivate=1}"}},
      {"loudspeaker closed", [&] { c->broadcastManagerDidInactivateSpeaker(m); },
       [&] { return !s->mySpeakerIsActivate(); }, {"broadcastManagerDidInactivateSpeaker: {isActivate=0}"}},
      {"microphone volume", [&] { c->didSetMicrophoneVolume(m, 70); }, [&] { return s->myMicrophoneVolume() == 70; },
       {"broadcastManager:didSetMicrophoneVolume: {volume=70}"}},
      {"loudspeaker volume", [&] { c->didSetSpeakerVolume(m, -1); }, [&] { return s->mySpeakerVolume() == -1; },
       {"broadcastManager:didSetSpeakerVolume: {volume=-1}"}},
      {"loudspeaker level", [&] { c->speakerAudioWaveValue(m, 9); }, [&] { return s->mySpeakerWaveValue() == 9; }, {}},
      {"music stream", [&] { c->didSetAudioStreamPlayStatus(m, 2); }, nullptr,
       {"broadcastManager:didSetAudioStreamPlayStatus: {status=2}"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    notifications.lines.clear();
    test.call();
    // Calling an empty std::function throws, hence the test first.
    if (test.stateNow) {
      EXPECT_TRUE(test.stateNow());
    }
    // A post made inside the callback instead of on a later turn would already show here.
    EXPECT_EQ(notifications.lines, QStringList());
    drain();
    EXPECT_EQ(notifications.lines, test.posted);
  }
}

TEST_F(Audio, AModuleStartOpensTheLoudspeakerBeforePosting) {
  for (bool success : {true, false}) {
    SCOPED_TRACE(success);
    // Otherwise the open command of the successful round would still be counted in the failing
    // one.
    fake().clearCalls();
    std::vector<std::string> atPost;
    // The commands are copied at the moment of the post. Were the loudspeaker opened only after
    // posting, the copy would lack AudioOpenSpeaker() although the command came in the end.
    notifications.onPost = [&](const platform::Notification&) { atPost = commands({"AudioOpenSpeaker"}); };
    coordinator()->didReceiveAudioModuleInitResult(manager(), success);
    EXPECT_EQ(center()->moduleInitAudio(), success);
    drain();
    EXPECT_EQ(atPost, success ? std::vector<std::string>{"AudioOpenSpeaker()"} : std::vector<std::string>());
  }
}

// The microphone is opened and then closed in every row, and one journal holds both posts and
// notices, so their order is checked too: each notice follows the post of its own change, and the
// level's post comes last.
TEST_F(Audio, MicrophoneNoticesAndTheLevelFallingToZero) {
  struct Case {
    const char* what;
    // False leaves user 5 without a record; phoneID is then not used, and the notices are still
    // expected.
    bool session;
    int64_t phoneID;
    bool notice;
  };
  const Case cases[] = {{"no telephone line", true, 0, true},
                        {"a linked line", true, 900, false},
                        {"no record of the local user", false, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the records of the row before; the last row needs user 5 to have none.
    center()->cleanAllSessivoInfoWhenLeaveSelf();
    joinAs(5);
    if (c.session) {
      arrive(user(5, QStringLiteral("Me")))->setUserPhoneID(c.phoneID);
      // Starts above zero, so that the 0 read after closing shows a reset.
      center()->getUserSessionByID(5)->setSpeakerWaveValue(40);
    }
    journal.clear();
    coordinator()->broadcastManagerDidActivateMicrophone(manager());
    EXPECT_TRUE(center()->myMicrophoneIsActivate());
    coordinator()->broadcastManagerDidInactivateMicrophone(manager());
    EXPECT_FALSE(center()->myMicrophoneIsActivate());
    drain();
    const QStringList expected =
        c.notice ? QStringList{"post broadcastManagerDidActivateMicrophone:",
                               "audio item 您的语音已被打开，请确保麦克风处于正常状态 (1)",
                               "post broadcastManagerDidInactivateMicrophone:", "audio item 您的语音已被关闭 (1)",
                               "post broadcastManager:microphoneAudioWaveValue:"}
                 : QStringList{"post broadcastManagerDidActivateMicrophone:",
                               "post broadcastManagerDidInactivateMicrophone:",
                               "post broadcastManager:microphoneAudioWaveValue:"};
    // Two patterns for the posts because matching is case-sensitive: "Microphone" in the
    // activation names, "microphone" in the level's.
    EXPECT_EQ(journal.filter(QRegularExpression(QStringLiteral("^(post broadcastManager.*Microphone|post "
                                                               "broadcastManager:microphone|audio item)"))),
              expected);
    // The lines are not cleared between rows, so the last one is this row's. It names user 5 with
    // value 0 even where there is no record.
    EXPECT_EQ(notifications.of(QStringLiteral("broadcastManager:microphoneAudioWaveValue:")).last(),
              QStringLiteral("broadcastManager:microphoneAudioWaveValue: {userID=5, value=0}"));
    if (c.session) {
      EXPECT_EQ(center()->getUserSessionByID(5)->speakerWaveValue(), 0);
    }
  }
}

// The notice tells the local user's own press as the user's, and a change nobody local asked
// for (the host's, or one that came before the own command's answer) in the words of another's act.
TEST_F(Audio, TheMicrophoneNoticeSaysWhetherTheLocalUserActed) {
  struct Case {
    const char* what;
    // Compared with what the engine reports: 1 followed by an opening reads as the user's own act,
    // while 1 followed by a closing reads as another's.
    int ownCommand;  // 1 open, -1 close, 0 none
    bool opened;     // what the engine then reports
    const char* notice;
  };
  const Case cases[] = {
      {"own mute", -1, false, "您已静音"},
      {"own unmute", 1, true, "您已取消静音，请确保麦克风处于正常状态"},
      {"closed by another", 0, false, "您的语音已被关闭"},
      {"opened by another", 0, true, "您的语音已被打开，请确保麦克风处于正常状态"},
      {"closed before the own opening was answered", 1, false, "您的语音已被关闭"},
  };
  joinAs(5);
  arrive(user(5, QStringLiteral("Me"), 1, kHasMic));
  center()->setIsMeetingReach(true);
  fake().answer(24, 1);
  fake().answer(25, 1);
  // The rows share one meeting. "Closed by another" comes right after an answered own unmute, so
  // it also shows that an answered command no longer colours the next report.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.ownCommand != 0) {
      // The press must be accepted, or the row would only repeat the case of no own command.
      ASSERT_TRUE(center()->managerUserAudioTouchUpInside(c.ownCommand > 0, 5));
    }
    // Cleared after the press, so only notices brought by the engine's report are compared.
    journal.clear();
    if (c.opened) {
      coordinator()->broadcastManagerDidActivateMicrophone(manager());
    } else {
      coordinator()->broadcastManagerDidInactivateMicrophone(manager());
    }
    drain();
    EXPECT_EQ(journal.filter(QStringLiteral("audio item")), QStringList{QStringLiteral("audio item %1 (1)").arg(QString::fromUtf8(c.notice))});
  }
}

TEST_F(Audio, PerUserLevelsGoToTheParticipantOrTheOwnerOfItsLine) {
  joinAs(5);
  arrive(user(7, QStringLiteral("Ann"), 0, 0, 0, QStringLiteral("901")));  // owns line 901
  arrive(user(901, QStringLiteral("line"), 0, 0, 12));
  arrive(user(902, QStringLiteral("lone line"), 0, 0, 12));
  arrive(user(8, QStringLiteral("Bo")));
  notifications.lines.clear();
  struct Case {
    int64_t userID;
    int64_t level;
    // Lists all four users, so a level that lands at the wrong one is caught. Levels persist from
    // row to row: Bo's 11 from the first stays in the later ones.
    std::map<int64_t, int64_t> levels;  // after the event
  };
  const Case cases[] = {
      {8, 11, {{7, 0}, {8, 11}, {901, 0}, {902, 0}}},
      {901, 22, {{7, 22}, {8, 11}, {901, 0}, {902, 0}}},
      {902, 33, {{7, 22}, {8, 11}, {901, 0}, {902, 33}}},
      {4040, 44, {{7, 22}, {8, 11}, {901, 0}, {902, 33}}},  // nobody: nothing set, posted anyway
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userID);
    notifications.lines.clear();
    // The level goes before the user ID, the reverse of the order in Case; both are int64_t, so a
    // swap would compile.
    coordinator()->speakerAudioWaveValue(manager(), c.level, c.userID);
    drain();
    for (const auto& [id, level] : c.levels) EXPECT_EQ(center()->getUserSessionByID(id)->speakerWaveValue(), level) << id;
    // The post carries the ID the engine reported, not the user whose level was set: for the
    // second row userID=901, value=22, though the 22 is stored at 7.
    EXPECT_EQ(notifications.lines, QStringList{QStringLiteral("broadcastManager:speakerAudioWaveValue:userID: {userID=%1, value=%2}")
                                                   .arg(c.userID)
                                                   .arg(c.level)});
  }
}

}  // namespace
}  // namespace meeting_test
