// The facade as the application drives it: its life through the exported functions, the
// launch settings push, the slots that work already and those that answer failure until their
// callee exists, the event forwarders, and the slot positions of the interface.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/include/corvane.h"
#include "engine/sdk/ini_parser.h"
#include "engine/sdk/singleton.h"
#include "engine/sdk/tests/sdk_test_support.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

// The table index of a virtual member function (Itanium ABI: the pointer holds 1 + offset).
template <class F>
size_t SlotOf(F member) {
  static_assert(sizeof(F) == 2 * sizeof(uintptr_t));
  uintptr_t words[2];
  memcpy(words, &member, sizeof(words));
  return (words[0] - 1) / sizeof(void*);
}

TEST(RoutineInterface, SlotsStandInTheirFixedPositions) {
  EXPECT_EQ(0u, SlotOf(&IRoutine::Init));
  EXPECT_EQ(1u, SlotOf(static_cast<BOOL (IRoutine::*)(const std::string&)>(&IRoutine::InitWithParam)));
  EXPECT_EQ(
      2u, SlotOf(static_cast<BOOL (IRoutine::*)(const std::string&, LONGLONG, const std::string&, LONGLONG)>(
              &IRoutine::InitWithParam)));
  EXPECT_EQ(4u, SlotOf(&IRoutine::Join));
  EXPECT_EQ(7u, SlotOf(&IRoutine::SetRoomEvent));
  EXPECT_EQ(17u, SlotOf(&IRoutine::SetMedalPraiseEvent));
  EXPECT_EQ(18u, SlotOf(&IRoutine::RoomToBackground));
  EXPECT_EQ(44u, SlotOf(&IRoutine::RoomIDCGetList));
  EXPECT_EQ(68u, SlotOf(&IRoutine::RoomClassAlarm));
  EXPECT_EQ(69u, SlotOf(&IRoutine::DocOpen));
  EXPECT_EQ(72u, SlotOf(static_cast<BOOL (IRoutine::*)(const std::string&, const std::string&, int)>(
                     &IRoutine::DocRemoteOpen)));
  EXPECT_EQ(86u, SlotOf(&IRoutine::DocRename));
  EXPECT_EQ(92u, SlotOf(static_cast<BOOL (IRoutine::*)(const std::string&)>(&IRoutine::ChatSendCensorMsg)));
  EXPECT_EQ(108u, SlotOf(&IRoutine::GetVadFlag));
  EXPECT_EQ(116u, SlotOf(&IRoutine::LodSetPlayParam));
  EXPECT_EQ(133u, SlotOf(&IRoutine::VieToAnswerFirstSubmit));
  EXPECT_EQ(144u, SlotOf(&IRoutine::VideoPush2Pexip));
  EXPECT_EQ(149u, SlotOf(&IRoutine::FtRemoveFile));
  EXPECT_EQ(156u, SlotOf(&IRoutine::AsPushModeData));
  EXPECT_EQ(170u, SlotOf(&IRoutine::QaAskExistQuestion));
  EXPECT_EQ(176u, SlotOf(&IRoutine::InitPrvgFromXml));
  EXPECT_EQ(191u, SlotOf(&IRoutine::SetRecordRemindInfo));
  EXPECT_EQ(192u, SlotOf(&IRoutine::RoomRefuseUserMedia));
  // The sinks: first and last slots, and the overloads the application must not swap.
  EXPECT_EQ(20u, SlotOf(static_cast<unsigned char (IRoomEvent::*)(const std::string&, std::string&)>(
                     &IRoomEvent::OnSettingQuery)));
  EXPECT_EQ(22u, SlotOf(static_cast<void (IRoomEvent::*)(const std::string&, const std::string&)>(
                     &IRoomEvent::OnSettingSet)));
  EXPECT_EQ(34u, SlotOf(&IRoomEvent::OnRoomClassAlarm));
  EXPECT_EQ(36u, SlotOf(&IRoomEvent::OnRoomMediaRefused));
  EXPECT_EQ(5u, SlotOf(static_cast<void (IChatEvent::*)(const std::string&)>(&IChatEvent::OnChatCensor)));
  EXPECT_EQ(9u, SlotOf(&IDocEvent::OnPageChanged));
  EXPECT_EQ(11u, SlotOf(static_cast<void (IAudioEvent::*)(unsigned short, long long)>(
                     &IAudioEvent::OnAudioSpeakerLevel)));
  EXPECT_EQ(8u, SlotOf(&ILodEvent::OnLodResourceRemove));
  EXPECT_EQ(17u, SlotOf(&IVideoEvent::OnVideoGetDevice));
  EXPECT_EQ(5u, SlotOf(&IFtEvent::OnFtDownloadProgress));
  EXPECT_EQ(14u, SlotOf(&IVoteEvent::OnVieToAnswerFirstSubmit));
  EXPECT_EQ(8u, SlotOf(&IAsEvent::OnAsPushModeForceKey));
  EXPECT_EQ(2u, SlotOf(&IQaEvent::OnQaQuestion));
  EXPECT_EQ(11u, SlotOf(&IHongbaoEvent::OnTipComingNotifyEx));
  EXPECT_EQ(5u, SlotOf(&IMedalPraiseEvent::OnSendPraiseNotify));
}

class FacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    routine = static_cast<IRoutine*>(RoutineInstance(nullptr));
    facade = Singleton<CorvaneImpl>::existing();
    routine->SetRoomEvent(&room);
  }
  void TearDown() override {
    routine->SetRoomEvent(nullptr);
    RoutineRelease();
  }
  IRoutine* routine = nullptr;
  CorvaneImpl* facade = nullptr;
  RecordingRoomEvent room;
};

TEST_F(FacadeTest, OneFacadeUntilReleasedThenAFreshOne) {
  EXPECT_EQ(routine, RoutineInstance(nullptr));
  routine->SetRoomEvent(nullptr);
  RoutineRelease();
  RoutineRelease();  // nothing left: only the log
  IRoutine* again = static_cast<IRoutine*>(RoutineInstance(nullptr));
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(nullptr, Singleton<CorvaneImpl>::existing()->GetRoomEvent());
  routine = again;
}

const std::string kParams =
    "ClassType=3\nALBAddress=alb.example:80\nIDCId_Top=bj\nConfID=9000\nConfName=Class "
    "\xED\xA0\xBD\xED\xB8\x80 A\n"
    "ConfPassword=cp\nServiceType=2\nGlobalUserID=5000000000\nOwnerSiteID=4294967297\nNeedPing=256\n"
    "InvisibleUser=1\nUserName=Kim\nUserRole=1\nUserPri=-1\nUserInfo=ud\nHostPassword=hp\n"
    "eventUrl=https://ev.example\nwebApiUrl=https://api.example\n"
    "[IDC]\ncount=2\nurl1=http://idc1\nid1=bj\ntype1=4\nname1=Beijing\n";

TEST_F(FacadeTest, LaunchParametersArePushedInOrderThenOnInit) {
  ASSERT_TRUE(routine->InitWithParam(kParams));
  const std::vector<std::string> expected = {
      "event.url=https://ev.example",  // from reading the parameters
      "site.id#1",                     // the low 32 bits
      "site.branding#0",
      "training.class.name=Class * A",
      "training.class.id=9000",
      "training.class.type#3",
      "training.user.my.name=Kim",
      "training.user.my.id=5000000000",
      "class.info.web.url=https://ev.example",
      "web.api.url=https://api.example",
      "diagnose.upload.url=",
      "lod.plugin.url=",
      "mac.lod.plugin.url=",
      "quillomat.download.url=",
      "training.user.my.role#1",
      "chat.disable.attendee.private#0",
      "record.mode#0",
      "alb.address=alb.example:80",
  };
  EXPECT_EQ(expected, room.settings);
  EXPECT_EQ((std::vector<std::string>{"OnInit(1)"}), room.events);
  const Config* config = Singleton<Config>::existing();
  ASSERT_NE(nullptr, config);
  EXPECT_EQ(0, config->m_bNeedPing);
  EXPECT_EQ(-1LL, static_cast<long long>(config->m_myRoster.m_llPrivilege));
  EXPECT_EQ(11u, config->m_myRoster.m_dwUserType);
  EXPECT_EQ(1u, config->m_initParam.dwUserRole);

  std::vector<IDCInfo> list;
  EXPECT_TRUE(routine->RoomIDCGetList(list));
  EXPECT_TRUE(routine->RoomIDCGetList(list));
  ASSERT_EQ(4u, list.size());  // appended twice; the second entry of the section is empty
  EXPECT_EQ("bj", list[0].strID);
  EXPECT_EQ("Beijing", list[0].strName);
  EXPECT_EQ("", list[1].strID);

  room.settings.clear();
  room.events.clear();
  ASSERT_TRUE(routine->InitWithParam(kParams + "ALBAddress2=alb2\n"));  // in section IDC: not found
  EXPECT_EQ(0u, room.Count("alb.address.2"));
  EXPECT_EQ(0u, room.Count("help.document.url"));
  ASSERT_TRUE(routine->InitWithParam("ALBAddress2=alb2\nHelpUrl=https://help.example/guide.pdf\n[IDC]\ncount=99999\n"));
  EXPECT_EQ("alb2", room.Setting("alb.address.2"));
  // The site's guide comes last, after the address.
  EXPECT_EQ("help.document.url=https://help.example/guide.pdf", room.settings.back());
  list.clear();
  routine->RoomIDCGetList(list);
  EXPECT_EQ(static_cast<size_t>(WebLaunchParser::kMaxDataCentres), list.size());
}

TEST_F(FacadeTest, AFailedLaunchSaysWhyThenOnInitZero) {
  facade->OnWebLaunch(0, std::string("portal closed\0tail", 18));
  EXPECT_EQ((std::vector<std::string>{"launch.failed=portal closed"}), room.settings);
  EXPECT_EQ((std::vector<std::string>{"OnInit(0)"}), room.events);
  EXPECT_FALSE(routine->InitWithParam(std::string(IniParser::kMaxBytes + 1, 'a')));
  EXPECT_EQ("OnInit(0)", room.events.back());
}

TEST_F(FacadeTest, SettingsAndOverridesWithoutAndWithASink) {
  int number = 7;
  std::string text = "keep";
  room.textAnswers["app.version"] = "4.6.2";
  EXPECT_TRUE(facade->SettingQuery("app.version", text));
  EXPECT_EQ("4.6.2", text);
  routine->SetRoomEvent(nullptr);
  EXPECT_EQ(0, facade->SettingQuery("video.gpu.enable", number));
  EXPECT_FALSE(facade->SettingQuery("app.version", text));
  EXPECT_EQ(7, number);
  facade->OnWebLaunch(1, "ok");  // no sink: nothing is delivered
  routine->SetRoomEvent(&room);
  EXPECT_TRUE(room.events.empty());

  routine->SetExtraInitParam(nullptr);
  EXPECT_EQ(nullptr, Singleton<Config>::instance()->GetExtraInitParam());
  ExtraInitParam first, second;
  first.videoMaxWidth = 1;
  second.videoMaxWidth = 2;
  routine->SetExtraInitParam(&first);
  routine->SetExtraInitParam(&second);
  EXPECT_EQ(2, Singleton<Config>::instance()->GetExtraInitParam()->videoMaxWidth);

  facade->OnUserNum(12);  // a new configuration holds the user-notify flag
  EXPECT_EQ(0u, room.Count("user.real.count"));
  Singleton<Config>::instance()->m_bUserNotify = 0;
  facade->OnUserNum(12);
  EXPECT_EQ("12", room.Setting("user.real.count"));
}

TEST_F(FacadeTest, WithoutARoomOrModuleTheSlotsFailAndSayItOnce) {
  LogCapture log;
  EXPECT_FALSE(routine->Join());
  EXPECT_FALSE(routine->Join());
  EXPECT_FALSE(routine->Leave(1));
  EXPECT_FALSE(routine->RoomLock(1));
  EXPECT_EQ(nullptr, routine->GetMyUserInfo());
  EXPECT_EQ(nullptr, routine->DocOpen("/tmp/a.ppt"));
  EXPECT_FALSE(routine->ChatWithPublic("hi", "hi", "m1"));
  EXPECT_FALSE(routine->AudioOpenMic());
  EXPECT_FALSE(routine->RoomToBackground(1));
  EXPECT_FALSE(routine->InitPrvgFromXml("<globalpriviledge/>"));
  EXPECT_EQ("", routine->HongbaoCreateRandom(1, 1, 1, 0, ""));
  EXPECT_EQ(1u, log.Count("CorvaneImpl::Join: no room"));
  EXPECT_EQ(1u, log.Count("CorvaneImpl::ChatWithPublic: no chat module"));
  // Ejecting needs a host, presenter or panelist: an attendee is refused before anything else.
  Singleton<Config>::instance()->m_myRoster.m_dwRole = 8;
  EXPECT_FALSE(routine->RoomEjectUser(7, 1));
  EXPECT_EQ(0u, log.Count("CorvaneImpl::RoomEjectUser"));
  Singleton<Config>::instance()->m_myRoster.m_dwRole = 2;
  EXPECT_FALSE(routine->RoomEjectUser(7, 1));
  EXPECT_EQ(1u, log.Count("CorvaneImpl::RoomEjectUser: no room"));
}

class Hooks : public IModuleHooks {
 public:
  void VideoForceKeyFrame(BYTE) override { calls.push_back("video key"); }
  void VideoWhenUserJoin(UserInfo* user) override {
    calls.push_back("video join " + std::to_string(user->llUserID));
  }
  void AsForceKey() override { calls.push_back("as key"); }
  std::vector<std::string>& calls;
  explicit Hooks(std::vector<std::string>& log) : calls(log) {}
};

class AudioSink : public IAudioEvent {
 public:
  void OnAudioJoinConfirm(unsigned char) override {}
  void OnAudioMicAvailable(unsigned char) override { calls.push_back("mic available"); }
  void OnAudioMicOpened() override { calls.push_back("mic opened"); }
  void OnAudioMicClosed() override {}
  void OnAudioMicLevel(unsigned short) override { calls.push_back("mic level"); }
  void OnAudioMicVolume(unsigned short) override {}
  void OnAudioSpeakerAvailable(unsigned char) override {}
  void OnAudioMicCurUnavailable(unsigned char) override {}
  void OnAudioSpeakerOpened() override { calls.push_back("speaker opened"); }
  void OnAudioSpeakerClosed() override {}
  void OnAudioSpeakerLevel(unsigned short) override { calls.push_back("mixed level"); }
  void OnAudioSpeakerLevel(unsigned short, long long userId) override {
    calls.push_back("level of " + std::to_string(userId));
  }
  void OnAudioSpeakerVolume(unsigned short) override {}
  void OnAudioStreamPlayStatus(AudioStreamStatus) override {}
  std::vector<std::string> calls;
};

TEST_F(FacadeTest, WithARoomTheSlotsAndForwardersReachIt) {
  FakeRoom fake;
  facade->SetRoomPort(&fake);
  EXPECT_TRUE(routine->Join());
  EXPECT_TRUE(routine->Leave(1));
  EXPECT_EQ(1, fake.joins);
  EXPECT_EQ(&fake.me, routine->GetMyUserInfo());
  EXPECT_EQ(nullptr, routine->GetUserInfoByID(99));
  fake.me.dwRole = 1;
  EXPECT_TRUE(routine->InitPrvgFromXml(
      "<globalpriviledge><priviledge id=\"a\" bit=\"4\"><role type=\"8\" granted=\"true\"/></priviledge>"
      "</globalpriviledge>"));
  EXPECT_EQ(16, fake.me.llPriviledge);  // reported for the strategy's role, 8 until the room sets one

  // Status bits follow the devices; the microphone's only while an audio sink listens.
  facade->OnAudioDeviceOpened(1);
  EXPECT_EQ(0u, fake.me.dwStatus);
  AudioSink audio;
  routine->SetAuidoEvent(&audio);
  facade->OnAudioDeviceAvailable(1, 1);
  facade->OnAudioDeviceOpened(1);
  facade->OnAudioDeviceOpened(0);
  EXPECT_EQ(0x5u, fake.me.dwStatus);
  facade->OnVideoCameraOpened();  // no video sink: the bit is set all the same
  EXPECT_EQ(0xDu, fake.me.dwStatus);
  facade->OnAudioLevelIndication(1, 3, 77);
  facade->OnAudioLevelIndication(0, 3, 0);
  facade->OnAudioLevelIndication(0, 3, 77);
  EXPECT_EQ((std::vector<std::string>{"mic available", "mic opened", "speaker opened", "mic level",
                                      "mixed level", "level of 77"}),
            audio.calls);

  // The own video-active bit: set when the meeting activates us, cleared when another user's is.
  UserInfo other;
  other.llUserID = 9;
  facade->OnVideoActived(&fake.me, 1);
  EXPECT_TRUE(fake.me.IsVideoActivated());
  facade->OnVideoActived(&other, 1);
  EXPECT_FALSE(fake.me.IsVideoActivated());

  std::vector<std::string> calls;
  Hooks hooks(calls);
  facade->SetModuleHooks(&hooks);
  other.dwStatus = 0x8000;
  other.strUserData = "question";
  facade->OnRoomUserJoin(&other);
  EXPECT_EQ((std::vector<std::string>{"OnRoomUserJoin(9)", "OnRoomHandup(9,question)"}), room.events);
  facade->OnRoomPublish(1);
  facade->OnRoomPublish(2);
  facade->OnRoomRollcallAck(9);
  EXPECT_EQ((std::vector<std::string>{"video join 9", "video key", "as key"}), calls);
  EXPECT_EQ((std::vector<LONGLONG>{9}), fake.rollCalls);
  EXPECT_EQ("OnRoomRollcallAck(9)", room.events.back());
  EXPECT_EQ(-1, facade->OnAsQueryFps());
  EXPECT_EQ(0, facade->OnVideoNumberOfCaptureDevices());
  routine->SetAuidoEvent(nullptr);
  facade->SetModuleHooks(nullptr);
  facade->SetRoomPort(nullptr);
}

// A device's report before the server has echoed the last status word keeps that word's bits.
TEST_F(FacadeTest, StatusChangesBeforeTheEchoAddUp) {
  FakeRoom fake;
  fake.echoes = false;
  facade->SetRoomPort(&fake);
  AudioSink audio;
  routine->SetAuidoEvent(&audio);
  facade->OnAudioDeviceAvailable(1, 1);
  facade->OnVideoCameraAvailiable(1);
  facade->OnAudioDeviceOpened(1);
  facade->OnVideoCameraClosed();
  EXPECT_EQ((std::vector<DWORD>{0x1, 0x3, 0x7, 0x7}), fake.statuses);
  EXPECT_EQ(0u, fake.me.dwStatus) << "the record waits for the echo";
  routine->SetAuidoEvent(nullptr);
  facade->SetRoomPort(nullptr);
}

TEST_F(FacadeTest, ASecondSinkReplacesTheFirst) {
  RecordingRoomEvent second;
  routine->SetRoomEvent(&second);
  facade->OnRoomLock(1);
  EXPECT_TRUE(room.events.empty());
  EXPECT_EQ((std::vector<std::string>{"OnRoomLock(1)"}), second.events);
  routine->SetRoomEvent(&room);
}

TEST(ExportedFunctions, LogLevelTakesZeroToThreeOnly) {
  CLogWrapper* log = CLogWrapper::Instance();
  const int before = log->GetLogLevel();
  set_log_level(4);
  set_log_level(-1);
  EXPECT_EQ(before, log->GetLogLevel());
  set_log_level(0);
  EXPECT_EQ(0, log->GetLogLevel());
  set_log_level(before <= 3 ? before : 3);
  log->SetLogLevel(before);
}

}  // namespace
