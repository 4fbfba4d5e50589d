// Another's request to open the local microphone or camera: the engine leaves it closed, the user
// is asked, an allowed device opens from here (a camera within the meeting's limit of videos), a
// refusal goes to the requester, whose banner names who refused.
#include <gtest/gtest.h>

#include "app/meeting/state/tests/meeting_fixture.h"

namespace meeting_test {
namespace {

class MediaConsent : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    joinAs(5);
    arrive(user(5, QStringLiteral("Me"), 0));
    arrive(user(11, QStringLiteral("Hal"), 1));
    fake().clearCalls();
    journal.clear();
  }
  // The request as the engine raises it, through the room adapter; what the adapter answered.
  unsigned char request(int kind, long long requester) { return fake().sinks.room->OnRoomMediaRequest(kind, requester); }
  void update(const YWUserInfoPtr& info, int64_t flag = 0) {
    coordinator()->didUpdateUserInfo(manager(), info, flag);
    drain();
  }
};

TEST_F(MediaConsent, TheUserIsAskedAndOnlyAnAllowedDeviceOpens) {
  struct Case {
    int kind;
    qint64 answer;  // the button that closed the question (0: its close box)
    const char* question;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {3, -1000, "主持人请求打开您的摄像头", {"VideoOpenCamera()"}},
      {1, -1000, "主持人请求打开您的麦克风", {"AudioOpenMic()"}},
      {3, -1001, "主持人请求打开您的摄像头", {"RoomRefuseUserMedia(11, 3)"}},
      {1, 0, "主持人请求打开您的麦克风", {"RoomRefuseUserMedia(11, 1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    fake().clearCalls();
    journal.clear();
    alerts.closeWith = c.answer;
    EXPECT_EQ(request(c.kind, 11), 1);  // the engine opens nothing itself
    EXPECT_EQ(journal, QStringList());  // nor is the user asked on the engine's thread
    drain();
    EXPECT_EQ(journal.filter(QStringLiteral("alert")),
              (QStringList{"alert " + QString::fromUtf8(c.question) + " |  | 允许,拒绝 (sheet)", "alert closed"}));
    EXPECT_EQ(commands({"VideoOpenCamera", "AudioOpenMic", "RoomRefuseUserMedia"}), c.calls);
  }
}

TEST_F(MediaConsent, OneQuestionPerDeviceAndOneShownAtATime) {
  alerts.whileOpen = [&] {
    // While the user still decides, the host asks again (the open question answers both) and
    // for the microphone too, which is asked once the first is answered.
    request(3, 11);
    request(1, 11);
    request(1, 11);
    drain();
  };
  request(3, 11);
  drain();
  EXPECT_EQ(journal.filter(QStringLiteral("alert")),
            (QStringList{"alert 主持人请求打开您的摄像头 |  | 允许,拒绝 (sheet)", "alert closed",
                         "alert 主持人请求打开您的麦克风 |  | 允许,拒绝 (sheet)", "alert closed"}));
  EXPECT_EQ(commands({"VideoOpenCamera", "AudioOpenMic"}), (std::vector<std::string>{"VideoOpenCamera()", "AudioOpenMic()"}));
  // Answered, the next request is asked again; an unknown kind is the engine's to act on.
  request(3, 11);
  drain();
  EXPECT_EQ(journal.filter(QStringLiteral("alert 主持人")).size(), 3);
  EXPECT_EQ(request(2, 11), 0);
}

TEST_F(MediaConsent, ARequestNamesTheHostOnlyWhenTheHostAsked) {
  arrive(user(12, QStringLiteral("Pat"), 2));
  request(3, 12);
  request(1, 77);  // somebody the list does not hold
  drain();
  EXPECT_EQ(journal.filter(QStringLiteral("alert ")),
            (QStringList{"alert Pat请求打开您的摄像头 |  | 允许,拒绝 (sheet)", "alert closed",
                         "alert 参会人请求打开您的麦克风 |  | 允许,拒绝 (sheet)", "alert closed"}));
}

// Made presenter by the host, the local user is asked once, in words that give the cause, about
// the devices it has that are not live; the host's client sends nothing to open them.
TEST_F(MediaConsent, ANewPresenterIsAskedOnceAboutWhatIsClosed) {
  struct Case {
    uint32_t status;  // the local record's devices
    bool microphoneLive, cameraLive;
    qint64 answer;
    const char* question;  // "" for none
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {kHasMic | kHasCamera, false, false, -1000, "您已被设为主讲人，是否打开麦克风和摄像头？",
       {"AudioOpenMic()", "VideoOpenCamera()"}},
      {kHasMic | kHasCamera, false, false, -1001, "您已被设为主讲人，是否打开麦克风和摄像头？", {}},
      {kHasMic | kHasCamera, true, false, -1000, "您已被设为主讲人，是否打开摄像头？", {"VideoOpenCamera()"}},
      {kHasMic, false, false, 0, "您已被设为主讲人，是否打开麦克风？", {}},
      {kHasMic | kHasCamera, true, true, -1000, "", {}},
      {0, false, false, -1000, "", {}},
  };
  center()->setModuleInitAudio(true);
  center()->setModuleInitVideo(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    update(user(5, QStringLiteral("Me"), 0, c.status));
    center()->setMyMicrophoneIsActivate(c.microphoneLive);
    center()->setMyCameraIsActivate(c.cameraLive);
    fake().clearCalls();
    journal.clear();
    alerts.closeWith = c.answer;
    update(user(5, QStringLiteral("Me"), 2, c.status), 1);
    EXPECT_EQ(journal.filter(QStringLiteral("alert")),
              c.question[0] ? (QStringList{"alert " + QString::fromUtf8(c.question) + " |  | 打开,暂不打开 (sheet)",
                                           "alert closed"})
                            : QStringList());
    EXPECT_EQ(commands({"VideoOpenCamera", "AudioOpenMic", "RoomRefuseUserMedia", "RoomOpenUserAudio", "RoomOpenUserVideo"}),
              c.calls);
    update(user(5, QStringLiteral("Me"), 0, c.status), 1);
  }
  center()->setMyMicrophoneIsActivate(false);
  center()->setMyCameraIsActivate(false);
  // The host's own request while the question is open adds none: it asks about the same devices.
  update(user(5, QStringLiteral("Me"), 0, kHasMic | kHasCamera));
  journal.clear();
  alerts.whileOpen = [&] {
    request(3, 11);
    request(1, 11);
    drain();
  };
  update(user(5, QStringLiteral("Me"), 2, kHasMic | kHasCamera), 1);
  EXPECT_EQ(journal.filter(QStringLiteral("alert 您已被设为主讲人")).size(), 1);
  EXPECT_EQ(journal.filter(QStringLiteral("alert 主持人")).size(), 0);
}

// Made presenter while a telephone line carries its audio, the local user is asked about the line,
// and a yes opens the line, not the computer's microphone. The host's requests that come with the
// grant, behind the role change, join that one question; one of its own is about the line too.
TEST_F(MediaConsent, ANewPresenterOnATelephoneLineIsAskedAboutTheLine) {
  struct Case {
    uint32_t line;  // the line's status
    qint64 answer;
    const char* question;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {0, -1000, "您已被设为主讲人，是否打开电话语音和摄像头？", {"RoomOpenUserAudio(900)", "VideoOpenCamera()"}},
      {0, -1001, "您已被设为主讲人，是否打开电话语音和摄像头？", {}},
      {kMicOpen, -1000, "您已被设为主讲人，是否打开摄像头？", {"VideoOpenCamera()"}},
  };
  center()->setModuleInitAudio(true);
  center()->setModuleInitVideo(true);
  center()->setMyTelphoneNumber(QStringLiteral("138"));
  arrive(user(900, QStringLiteral("138"), 0, 0, 12));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    update(user(900, QStringLiteral("138"), 0, c.line, 12));
    update(user(5, QStringLiteral("Me"), 0, kHasMic | kHasCamera));
    fake().clearCalls();
    journal.clear();
    alerts.closeWith = c.answer;
    coordinator()->didUpdateUserInfo(manager(), user(5, QStringLiteral("Me"), 2, kHasMic | kHasCamera), 1);
    request(1, 11);
    request(3, 11);
    drain();
    EXPECT_EQ(journal.filter(QStringLiteral("alert")),
              (QStringList{"alert " + QString::fromUtf8(c.question) + " |  | 打开,暂不打开 (sheet)", "alert closed"}));
    EXPECT_EQ(commands({"VideoOpenCamera", "AudioOpenMic", "RoomRefuseUserMedia", "RoomOpenUserAudio"}), c.calls);
    update(user(5, QStringLiteral("Me"), 0, kHasMic | kHasCamera), 1);
  }
  // The host's own request for the microphone is one for the line too.
  update(user(900, QStringLiteral("138"), 0, 0, 12));
  fake().clearCalls();
  journal.clear();
  alerts.closeWith = -1000;
  request(1, 11);
  drain();
  EXPECT_EQ(journal.filter(QStringLiteral("alert")),
            (QStringList{"alert 主持人请求打开您的电话语音 |  | 允许,拒绝 (sheet)", "alert closed"}));
  EXPECT_EQ(commands({"AudioOpenMic", "RoomOpenUserAudio"}), std::vector<std::string>{"RoomOpenUserAudio(900)"});
}

// Made presenter and then not before answering: the question goes with the role, from the
// screen, from behind another question or before it shows, and opens nothing.
TEST_F(MediaConsent, APresenterQuestionGoesWithTheRole) {
  center()->setModuleInitAudio(true);
  center()->setModuleInitVideo(true);
  const auto given = [] { return user(5, QStringLiteral("Me"), 2, kHasMic | kHasCamera); };
  const auto taken = [] { return user(5, QStringLiteral("Me"), 0, kHasMic | kHasCamera); };
  const QString question = QStringLiteral("alert 您已被设为主讲人，是否打开麦克风和摄像头？ |  | 打开,暂不打开 (sheet)");
  update(taken());

  // On the screen, the user not answering: it is taken off.
  alerts.closeNow = [] { return false; };
  alerts.whileOpen = [&] { update(taken(), 1); };
  update(given(), 1);
  EXPECT_EQ(journal.filter(QStringLiteral("alert")), (QStringList{question, "alert withdrawn"}));

  // Behind the host's question, and given and taken before it could show: it never shows.
  journal.clear();
  alerts.closeNow = nullptr;
  alerts.closeWith = -1001;
  alerts.whileOpen = [&] {
    update(given(), 1);
    update(taken(), 1);
  };
  request(3, 11);
  drain();
  coordinator()->didUpdateUserInfo(manager(), given(), 1);
  coordinator()->didUpdateUserInfo(manager(), taken(), 1);
  drain();
  EXPECT_EQ(journal.filter(QStringLiteral("alert")),
            (QStringList{"alert 主持人请求打开您的摄像头 |  | 允许,拒绝 (sheet)", "alert closed"}));
  EXPECT_EQ(commands({"VideoOpenCamera", "AudioOpenMic", "RoomOpenUserAudio", "RoomOpenUserVideo"}),
            std::vector<std::string>());

  // Asked again once given again.
  journal.clear();
  alerts.closeWith = -1000;
  update(given(), 1);
  EXPECT_EQ(journal.filter(QStringLiteral("alert")), (QStringList{question, "alert closed"}));
  EXPECT_EQ(commands({"VideoOpenCamera", "AudioOpenMic"}),
            (std::vector<std::string>{"AudioOpenMic()", "VideoOpenCamera()"}));
}

TEST_F(MediaConsent, ADeviceAlreadyLiveIsNotAskedAbout) {
  center()->setMyCameraIsActivate(true);
  center()->setMyMicrophoneIsActivate(true);
  request(3, 11);
  request(1, 11);
  drain();
  EXPECT_EQ(journal.filter(QStringLiteral("alert")), QStringList());
  EXPECT_TRUE(commands({"VideoOpenCamera", "AudioOpenMic", "RoomRefuseUserMedia"}).empty());
  center()->setMyCameraIsActivate(false);
  center()->setMyMicrophoneIsActivate(false);
}

// Cameras of others that opened while the question waited: an answer beyond the meeting's
// limit opens nothing and says why; within it the camera opens.
TEST_F(MediaConsent, AnAllowedCameraBeyondTheMeetingsLimitStaysClosed) {
  for (int64_t id : {21, 22, 23, 24}) arrive(user(id, QStringLiteral("P%1").arg(id), 0, kHasCamera | kCameraOpen));
  alerts.closeWith = -1000;
  request(3, 11);
  drain();
  EXPECT_TRUE(commands({"VideoOpenCamera", "RoomRefuseUserMedia"}).empty());
  EXPECT_EQ(journal.filter(QStringLiteral("warning")), (QStringList{"warning 最多广播4路视频，请先关闭1路后，再广播新的视频"}));
  center()->setVideoMaxCount(5);
  request(3, 11);
  drain();
  EXPECT_EQ(commands({"VideoOpenCamera", "RoomRefuseUserMedia"}), (std::vector<std::string>{"VideoOpenCamera()"}));
}

TEST_F(MediaConsent, TheRequesterReadsWhoRefused) {
  fake().sinks.room->OnRoomMediaRefused(11, 3);
  fake().sinks.room->OnRoomMediaRefused(77, 1);  // somebody the list does not hold
  fake().sinks.room->OnRoomMediaRefused(11, 2);
  drain();
  EXPECT_EQ(journal.filter(QStringLiteral("warning")), (QStringList{"warning Hal拒绝打开摄像头", "warning 参会人拒绝打开麦克风"}));
}

}  // namespace
}  // namespace meeting_test
